#pragma once

#include "core/mutationqueue.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class ApiClient;
class FormDialog;
class WriteNotice;

// Sends a form's write through the queue: the form's Save spins meanwhile; a refusal
// stays in the form (its showRefusal: the server's message, else refusalFallback); sent or
// kept on this computer, the form closes and clears. None when refused or when the form is gone.
QCoro::Task<std::optional<WriteOutcome>> sendForm(FormDialog *form, MutationQueue &queue, ApiClient &api,
                                                  WriteDescriptor write, QString refusalFallback);

// A form's request straight to the server, never queued (a password reset, whose temporary password
// only the server can issue now): POSTs to path, as sendForm otherwise. The reply; none when it
// failed (the form says why) or when the form is gone.
QCoro::Task<std::optional<ApiReply>> postForm(FormDialog *form, ApiClient &api, QString path,
                                              QString refusalFallback);

// What a page says of one of its writes.
struct WriteWords
{
    // Shown when the server refuses it without a message of its own.
    QString refused;
    // In the page's notice when the server took it; the notice stays empty when this is.
    QString sent;
    // In the page's notice when it waits on this computer.
    QString queued;
};

// The page's silent reload of its lists.
using PageReload = std::function<QCoro::Task<>()>;

// After a write of the page: its notice says where the write is, and a write the server took is
// followed by the page's reload. A kept one is not read back: the lists would show what they show,
// and the waiting strip shows the write.
QCoro::Task<> showWritten(WriteOutcome outcome, WriteWords words, WriteNotice *notice, PageReload reload);

// A form's write from end to end: the page's notice cleared, the write sent as sendForm sends it,
// then showWritten. notice is the page's own: once it is gone, so is the page, and nothing more runs.
QCoro::Task<> sendFormAndReload(FormDialog *form, MutationQueue &queue, ApiClient &api, WriteDescriptor write,
                                WriteWords words, WriteNotice *notice, PageReload reload);

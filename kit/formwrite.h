#pragma once

#include "core/mutationqueue.h"

#include <QCoroTask>

#include <optional>

class ApiClient;
class FormDialog;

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

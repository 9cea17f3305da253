#pragma once

#include "core/mutationqueue.h"

#include <QCoroTask>

#include <optional>

class ApiClient;
class FormDialog;

// Sends a form's write through the queue: the form's Save spins meanwhile; a refusal
// stays in the form with the server's message (else refusalFallback); sent or kept on
// this computer, the form closes and clears. None when refused or when the form is gone.
QCoro::Task<std::optional<WriteOutcome>> sendForm(FormDialog *form, MutationQueue &queue, ApiClient &api,
                                                  WriteDescriptor write, QString refusalFallback);

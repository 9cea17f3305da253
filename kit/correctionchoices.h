#pragma once

#include "kit/formdialog.h"
#include "kit/listload.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <functional>

class ApiClient;

// A correction form opens filled at once; the lists its choosers offer are read as the screen
// reads them (the offline cache answers when the server cannot) and handed over once all are in,
// unless the form was closed meanwhile. Choosers keep what the form chose from the write.
namespace CorrectionChoices {
// True on the form while its lists are being read, for whoever waits for its choices (tests).
inline constexpr char loadingProperty[] = "correctionChoicesLoading";
QCoro::Task<> offer(QPointer<FormDialog> form, ApiClient &api, QList<ListRequest> lists,
                    std::function<void(const QList<ListLoad> &)> show);
} // namespace CorrectionChoices

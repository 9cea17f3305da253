#include "testsupport/refusedwrites.h"

#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"
#include "testsupport/waitfor.h"

#include "kit/correctionchoices.h"
#include "kit/formdialog.h"
#include "kit/writeeditors.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace QuilloryTest {

bool queueRefused(CoreStores &stores, ScriptedHttpServer &server, const QList<WriteDescriptor> &writes,
                  const QString &message)
{
    const quint16 port = server.port();
    server.close();
    for (const WriteDescriptor &write : writes) {
        const WriteResult queued = QuilloryTest::waitFor(stores.queue.run(stores.api, write));
        if (!queued || !queued.value().pending)
            return false;
    }
    const QByteArray refusal = QJsonDocument(QJsonObject { { QStringLiteral("message"), message } }).toJson();
    for (const WriteDescriptor &write : writes)
        server.route(write.method, write.path.section(u'?', 0, 0).toUtf8(),
                     ScriptedResponse { 422, refusal });
    if (!server.listen(port))
        return false;
    QuilloryTest::waitFor(stores.queue.processQueue(stores.api));
    for (const QueuedMutation &mutation : stores.queue.mutations()) {
        if (mutation.status != MutationStatus::Failed)
            return false;
    }
    return stores.queue.mutations().size() == writes.size();
}

} // namespace QuilloryTest

namespace QuilloryTest {

QString fieldValue(const QWidget &form, const QString &field)
{
    if (const auto *line = form.findChild<QLineEdit *>(field))
        return line->text();
    if (const auto *text = form.findChild<QPlainTextEdit *>(field))
        return text->toPlainText();
    if (const auto *chooser = form.findChild<QComboBox *>(field))
        return chooser->currentData().toString();
    return QStringLiteral("(no field %1)").arg(field);
}

QString correctFirst(CoreStores &stores, const WriteEditors &editors, QWidget &host, const QString &field,
                     const QString &shown, const QString &changed)
{
    FormDialog *dialog = editors.edit(stores.queue.mutations().first(), &host);
    if (!dialog)
        return QStringLiteral("no editor for this write");
    QWidget &form = *dialog->modal();
    const auto loading = [dialog] { return dialog->property(CorrectionChoices::loadingProperty).toBool(); };
    if (!QTest::qWaitFor([&] { return !loading() && fieldValue(form, field) == shown; }, 5000))
        return QStringLiteral("%1 shows \"%2\"").arg(field, fieldValue(form, field));
    if (auto *line = form.findChild<QLineEdit *>(field))
        line->setText(changed);
    else if (auto *text = form.findChild<QPlainTextEdit *>(field))
        text->setPlainText(changed);
    else if (auto *chooser = form.findChild<QComboBox *>(field))
        chooser->setCurrentIndex(chooser->findData(changed));
    dialog->saveButton()->click();
    if (dialog->isOpen() || !dialog->error().isEmpty())
        return QStringLiteral("the form stayed open: %1").arg(dialog->error());
    return {};
}

QJsonValue sentValue(const QJsonValue &payload, const QString &path)
{
    QJsonValue value = payload;
    for (const QString &step : path.split(u'/')) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        value = isIndex ? value.toArray().at(index) : value.toObject().value(step);
    }
    return value;
}

} // namespace QuilloryTest

/*
 * Brings a client's write queue to the state a server's refusal leaves, then drives a correction
 * form over it through its widgets. EditorsFixture::start gives the signed-in stores that
 * queueRefused needs; correctInPlace calls queueRefused itself, remembers the entries, edits one
 * field, saves, and compares the queue with what it remembered. The queue must be empty
 * beforehand. Failures come back as false or as a text, for the caller to judge.
 */
#include "testsupport/refusedwrites.h"

#include "testsupport/signinreply.h"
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

bool EditorsFixture::start(const QList<WriteKind> &kinds)
{
    // The server listens first because apiBaseUrl() carries its port; the sign-in is scripted
    // before login() since an unscripted route answers 404.
    if (!folder.isValid() || !server.listen())
        return false;
    server.route("POST", "/staff/login", ScriptedResponse { 200, signInReply(QStringLiteral("director")) });
    stores = std::make_unique<CoreStores>(server.apiBaseUrl(), folder.path());
    for (const WriteKind &kind : kinds)
        stores->queue.catalog().add(kind);
    auto signingIn = stores->auth.login(QStringLiteral("director@school.test"), QStringLiteral("secret"));
    return QuilloryTest::waitFor(std::move(signingIn)).ok();
}

bool queueRefused(CoreStores &stores, ScriptedHttpServer &server, const QList<WriteDescriptor> &writes,
                  const QString &message)
{
    // The stores keep the address they were built with, so the server must return on this port;
    // listen() without one takes any free port.
    const quint16 port = server.port();
    server.close();
    for (const WriteDescriptor &write : writes) {
        const WriteResult queued = QuilloryTest::waitFor(stores.queue.run(stores.api, write));
        if (!queued || !queued.value().pending)
            return false;
    }
    const QByteArray refusal = QJsonDocument(QJsonObject { { QStringLiteral("message"), message } }).toJson();
    // Routes carry no query string, so "/fees?term=2" is scripted as "/fees". They are set before
    // the server listens again, so that no resend meets a 404.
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
    // One older entry beside two writes makes 3, not 2, and fails here; so does a write that is no
    // longer in the queue.
    return stores.queue.mutations().size() == writes.size();
}

} // namespace QuilloryTest

namespace {

// The value a form's field shows: a line's or a text box's text, a chooser's chosen id.
QString fieldValue(const QWidget &form, const QString &field)
{
    if (const auto *line = form.findChild<QLineEdit *>(field))
        return line->text();
    if (const auto *text = form.findChild<QPlainTextEdit *>(field))
        return text->toPlainText();
    if (const auto *chooser = form.findChild<QComboBox *>(field))
        return chooser->currentData().toString();
    // A text rather than an empty string, so that a missing field cannot pass for one that is
    // rightly blank.
    return QStringLiteral("(no field %1)").arg(field);
}

void setField(QWidget &form, const QString &field, const QString &value)
{
    if (auto *line = form.findChild<QLineEdit *>(field))
        line->setText(value);
    else if (auto *text = form.findChild<QPlainTextEdit *>(field))
        text->setPlainText(value);
    else if (auto *chooser = form.findChild<QComboBox *>(field))
        chooser->setCurrentIndex(chooser->findData(value));
}

// The payload value at a path of keys and indexes.
QJsonValue sentValue(const QJsonValue &payload, const QString &path)
{
    QJsonValue value = payload;
    for (const QString &step : path.split(u'/')) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        // "classes/1/subclass" takes the key classes, the second element, then the key subclass. A
        // numeric step is always read as an index. A step that leads nowhere gives an undefined
        // value, which the caller turns into empty text.
        value = isIndex ? value.toArray().at(index) : value.toObject().value(step);
    }
    return value;
}

} // namespace

namespace QuilloryTest {

QString correctInPlace(CoreStores &stores, ScriptedHttpServer &server, const WriteEditors &editors,
                       const WriteDescriptor &write, const Correction &correction)
{
    // The second copy shows whether the first keeps its place: alone in the queue, a correction
    // moved to the end would still be first.
    if (!queueRefused(stores, server, { write, write }, QStringLiteral("Not accepted.")))
        return QStringLiteral("the writes were not refused");
    const QueuedMutation refused = stores.queue.mutations().first();
    const QString behind = stores.queue.mutations().at(1).localId;
    QWidget host;
    host.resize(1000, 700);
    host.show();
    FormDialog *dialog = editors.edit(refused, &host);
    if (!dialog)
        return QStringLiteral("no editor for this write");
    QWidget &form = *dialog->modal();
    const auto loading = [dialog] { return dialog->property(CorrectionChoices::loadingProperty).toBool(); };
    if (!QTest::qWaitFor([&] { return !loading() && fieldValue(form, correction.field) == correction.shown; },
                         5000))
        return QStringLiteral("%1 shows \"%2\"").arg(correction.field, fieldValue(form, correction.field));
    setField(form, correction.field, correction.changed);
    dialog->saveButton()->click();
    // No event loop is run here after the click, so the form must have closed by the time click()
    // returns. A disabled button ignores the click and is reported here too.
    if (dialog->isOpen() || !dialog->error().isEmpty())
        return QStringLiteral("the form stayed open: %1").arg(dialog->error());

    const QList<QueuedMutation> &queued = stores.queue.mutations();
    if (queued.size() != 2 || queued.first().localId != refused.localId || queued.at(1).localId != behind)
        return QStringLiteral("the correction did not keep its place and its local id");
    if (queued.first().path != refused.path)
        return QStringLiteral("the correction went to %1").arg(queued.first().path);
    // A number is compared as written: an amount of 90000 as "90000".
    const QString carried = sentValue(queued.first().payload, correction.sent).toVariant().toString();
    if (carried != correction.carried)
        return QStringLiteral("%1 was sent as \"%2\"").arg(correction.sent, carried);
    if (queued.first().sendKey() == refused.sendKey())
        return QStringLiteral("the correction is sent under the refused write's key");
    return {};
}

} // namespace QuilloryTest

/*
 * Shows the exam settings records in a table and runs the requests that create, edit, switch and
 * delete them. The buttons and the dialog's submitted signal start coroutines, which check a
 * QPointer after waiting because the pane may be gone by then. m_load holds the records on show; a
 * reload replaces it as a whole, while a portal switch can replace a single record from the
 * server's reply. Load errors go to the banner, save errors to the dialog so its values can be
 * corrected, and the outcomes of other actions to the shared message.
 */
#include "workspace/settings/examsettingspane.h"

#include "core/apiclient.h"
#include "core/errortext.h"
#include "kit/buttons.h"
#include "kit/errorbanner.h"
#include "kit/messagebox.h"
#include "kit/recordtable.h"
#include "kit/statuspill.h"
#include "workspace/settings/examsettingsdialog.h"
#include "workspace/settings/settingsmessage.h"
#include "workspace/settings/settingsrules.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ExamSettingsPane::ExamSettingsPane(ApiClient &api, SettingsMessage &message, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_message(message)
{
    setObjectName(u"examSettingsPane"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_create = Buttons::primary(u"+ Create Exam Settings"_s, this);
    m_create->setObjectName(u"createExamSettings"_s);
    layout->addWidget(m_create, 0, Qt::AlignRight);
    m_error = new ErrorBanner(this);
    layout->addWidget(m_error);
    m_table = new RecordTable({ u"Loading exam settings…"_s, u"No exam portal settings configured yet."_s,
                                u"Click \"+ Create Exam Settings\" to setup."_s },
                              columns(), this);
    layout->addWidget(m_table);
    layout->addStretch();
    m_dialog = new ExamSettingsDialog(this);
    // The tasks returned by these two calls are dropped; the coroutines run on after the click
    // handler returns.
    connect(m_create, &QPushButton::clicked, this, [this] { openCreate(); });
    connect(m_dialog, &FormDialog::submitted, this, [this] { save(); });
}

QList<RecordColumn> ExamSettingsPane::columns()
{
    const auto named = [](const char *record, const char *field) {
        // The inner lambda keeps bare pointers, which works because the names passed in are string
        // literals and outlive the table. Pass no temporary text here.
        return [record, field](const QJsonObject &settings) {
            // Reading a field of something that is not an object gives an undefined value and so
            // empty text. A term or session that came without its details therefore shows a dash.
            const QString text = settings.value(QLatin1String(record))[QLatin1String(field)].toString();
            return text.isEmpty() ? u"—"_s : text;
        };
    };
    return {
        { u"Term"_s, named("term", "term"), {}, true },
        { u"Session"_s, named("session", "session") },
        { u"CA Portal"_s,
          {},
          [this](const QJsonObject &record, QWidget *parent) { return portalCell(record, "ca", parent); } },
        { u"Exam Portal"_s,
          {},
          [this](const QJsonObject &record, QWidget *parent) { return portalCell(record, "exam", parent); } },
        { u"Actions"_s,
          {},
          [this](const QJsonObject &record, QWidget *parent) { return actionsCell(record, parent); } },
    };
}

// Builds the state pill and the date line for one portal, "ca" or "exam". A record without that
// portal gives an empty object, which counts as closed.
QWidget *ExamSettingsPane::portalCell(const QJsonObject &record, const char *portal, QWidget *parent) const
{
    const QJsonObject window = record.value(QLatin1String(portal)).toObject();
    const bool open = window.value("isOpen"_L1).toBool();
    auto *cell = new QWidget(parent);
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    layout->addWidget(StatusPill::make(open ? u"Open"_s : u"Closed"_s,
                                       open ? StatusPill::Tone::Positive : StatusPill::Tone::Negative, cell),
                      0, Qt::AlignLeft);
    auto *dates = new QLabel(SettingsRules::portalWindow(window), cell);
    // Plain text keeps the label from reading markup in the dates it is given.
    dates->setTextFormat(Qt::PlainText);
    dates->setObjectName(u"settingsMuted"_s);
    layout->addWidget(dates);
    return cell;
}

QWidget *ExamSettingsPane::actionsCell(const QJsonObject &record, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The pane is the context object of the connection, so an action cannot be called once the
    // pane is destroyed. The button itself belongs to the cell.
    const auto add = [&](QPushButton *button, const QString &name, auto action) {
        button->setObjectName(name);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, action);
    };
    const bool caOpen = record.value("ca"_L1)["isOpen"_L1].toBool();
    const bool examOpen = record.value("exam"_L1)["isOpen"_L1].toBool();
    // The label names what a click will do, not the present state: an open CA portal offers "Close
    // CA".
    add(Buttons::secondary(caOpen ? u"Close CA"_s : u"Open CA"_s, cell), u"switchCa"_s,
        [this, record] { switchPortal(record, u"ca"_s); });
    // These handlers capture the record by value, so a click acts on the row as it was drawn even
    // if m_load has changed since.
    add(Buttons::secondary(examOpen ? u"Close Exam"_s : u"Open Exam"_s, cell), u"switchExam"_s,
        [this, record] { switchPortal(record, u"exam"_s); });
    QPushButton *edit = Buttons::secondary(u"Edit"_s, cell);
    edit->setToolTip(u"Edit dates"_s);
    edit->setAccessibleName(u"Edit dates"_s);
    add(edit, u"editDates"_s, [this, record] { m_dialog->openToEdit(record); });
    QPushButton *remove = Buttons::danger(u"Delete"_s, cell);
    remove->setToolTip(u"Delete"_s);
    // The explicit this is needed because the local button named remove hides the method of that
    // name.
    add(remove, u"deleteExamSettings"_s, [this, record] { this->remove(record); });
    return cell;
}

// The loading state is optional: the reloads that follow a change in this class pass false, so the
// rows stay in view until the new ones arrive.
QCoro::Task<> ExamSettingsPane::reload(bool showLoading)
{
    QPointer<ExamSettingsPane> self(this);
    ++m_loadsRunning;
    if (showLoading)
        m_table->showLoading();
    // An error from an earlier load is taken down at the start, so it does not stand beside a new
    // attempt.
    m_error->setMessage({});
    auto reading = loadList(m_api, SettingsRules::examSettingsList());
    ListLoad load = co_await reading;
    if (!self)
        co_return;
    m_load = std::move(load);
    m_error->setMessage(m_load.error);
    m_table->setRecords(m_load.records);
    // Counted down after the table has its records, so a count of zero means the result is on
    // show.
    --m_loadsRunning;
}

// Swaps in the record with the same id and redraws the table from m_load. If no id matches, the
// records stay as they were.
void ExamSettingsPane::replaceRecord(const QJsonObject &record)
{
    for (qsizetype index = 0; index < m_load.records.size(); ++index) {
        if (m_load.records.at(index)["_id"_L1] == record.value("_id"_L1))
            m_load.records.replace(index, record);
    }
    m_table->setRecords(m_load.records);
}

QCoro::Task<> ExamSettingsPane::openCreate()
{
    QPointer<ExamSettingsPane> self(this);
    ++m_loadsRunning;
    // Keeps a second click from starting another pair of reads while this one is running.
    m_create->setEnabled(false);
    auto sessionsReading = loadList(m_api, SettingsRules::sessionsList());
    // Both reads are started before either is awaited, so the terms need not wait for the sessions
    // to arrive.
    auto termsReading = loadList(m_api, SettingsRules::termsList());
    const ListLoad sessions = co_await sessionsReading;
    const ListLoad terms = co_await termsReading;
    // One check after both waits is enough, because no member is touched between them.
    if (!self)
        co_return;
    --m_loadsRunning;
    m_create->setEnabled(true);
    // The dialog needs both lists, so a failure of either keeps it closed. If both failed, only
    // the sessions error is told.
    if (!sessions.error.isEmpty() || !terms.error.isEmpty()) {
        m_message.showError(sessions.error.isEmpty() ? terms.error : sessions.error);
        co_return;
    }
    m_dialog->openToCreate(sessions.records, terms.records, QDateTime::currentDateTime());
}

QCoro::Task<> ExamSettingsPane::save()
{
    QPointer<ExamSettingsPane> self(this);
    const SettingsRules::PortalDates dates = m_dialog->dates();
    QJsonObject payload { { u"ca"_s, SettingsRules::windowPayload(dates.caOpen, dates.caClose) },
                          { u"exam"_s, SettingsRules::windowPayload(dates.examOpen, dates.examClose) } };
    // The mode is noted before the wait, because the success text is chosen after the dialog has
    // been closed and cleared.
    const bool creating = m_dialog->isCreating();
    if (creating) {
        // Term and session are sent only on creation. An edit sends the dates alone and names its
        // record in the path.
        payload.insert(u"term"_s, m_dialog->termId());
        payload.insert(u"session"_s, m_dialog->sessionId());
    }
    m_dialog->setSaving(true);
    auto sending = creating ? m_api.post(u"/exam-settings"_s, QJsonValue(payload))
                            : m_api.put(u"/exam-settings/"_s + m_dialog->editedId(), QJsonValue(payload));
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    m_dialog->setSaving(false);
    if (!result) {
        // The dialog stays open with its values so the user can correct them and submit again.
        m_dialog->showError(errorText(result.error(), u"Failed to save exam settings"_s));
        co_return;
    }
    m_dialog->closeAndClear();
    m_message.showSuccess(creating ? u"Exam settings created successfully"_s : u"Exam dates updated"_s);
    co_await reload(false);
}

// The portal is set to the opposite of what the row showed, and the row then shows what
// the server reports: a stale row never opens what the user meant to close.
QCoro::Task<> ExamSettingsPane::switchPortal(QJsonObject record, QString portal)
{
    // The record and portal are parameters by value, so the coroutine owns its copies. References
    // could dangle, since redrawing the table may remove the button whose handler passed them in.
    QPointer<ExamSettingsPane> self(this);
    // A row shown as open asks for isOpen false. Sending the wanted state instead of a bare toggle
    // gives the same result even if someone else has switched the portal meanwhile.
    const bool wanted = !record.value(portal)["isOpen"_L1].toBool();
    const QString name = portal == u"ca"_s ? u"CA"_s : u"Exam"_s;
    // For the portal "ca" the path ends in "/ca-portal", and for "exam" in "/exam-portal".
    const QString path
        = u"/exam-settings/"_s + record.value("_id"_L1).toString() + u"/"_s + portal + u"-portal"_s;
    auto sending = m_api.patch(path, QJsonValue(QJsonObject { { u"isOpen"_s, wanted } }));
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    if (!result) {
        m_message.showError(errorText(result.error(), u"Toggle %1 portal failed"_s.arg(name)));
        // A failure may mean that the row was out of date, so the list is read again to show the
        // real state.
        co_await reload(false);
        co_return;
    }
    const QJsonObject reported = result.value().payload().toObject();
    // The reply is used only if it states this portal's isOpen as a boolean; otherwise the whole
    // list is read again.
    if (reported.value(portal)["isOpen"_L1].isBool()) {
        replaceRecord(reported);
    } else {
        co_await reload(false);
        // The reload was another wait, so the pane has to be checked once more before m_load is
        // read.
        if (!self)
            co_return;
    }
    // The message is taken from the record now on show, not from the wanted state, so it agrees
    // with the row. If the record is no longer in the list, no success message appears.
    for (const QJsonValue &shown : m_load.records) {
        if (shown["_id"_L1] == record.value("_id"_L1))
            m_message.showSuccess(SettingsRules::portalMessage(name, shown[portal]["isOpen"_L1].toBool()));
    }
}

// Asks first, then deletes and reloads. The record is taken by value because it must outlast two
// waits, the question and the request.
QCoro::Task<> ExamSettingsPane::remove(QJsonObject record)
{
    QPointer<ExamSettingsPane> self(this);
    QMessageBox *question
        = MessageBox::make(QMessageBox::Question, u"Delete exam settings"_s,
                           SettingsRules::deleteQuestion(record), QMessageBox::Yes | QMessageBox::No, this);
    question->setObjectName(u"deleteExamSettingsQuestion"_s);
    // The box deletes itself once closed, so no path below has to clean it up.
    question->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, unlike exec(), so no nested event loop runs; the coroutine waits for
    // the finished signal instead.
    question->open();
    const int answer = co_await qCoro(question, &QDialog::finished);
    // Anything but Yes counts as a refusal, including closing the box without choosing.
    if (!self || answer != QMessageBox::Yes)
        co_return;
    auto sending = m_api.del(u"/exam-settings/"_s + record.value("_id"_L1).toString());
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    if (!result) {
        // After a failed delete the table is left as it was, with the record still listed.
        m_message.showError(errorText(result.error(), u"Failed to delete exam settings"_s));
        co_return;
    }
    m_message.showSuccess(u"Exam settings deleted"_s);
    co_await reload(false);
}

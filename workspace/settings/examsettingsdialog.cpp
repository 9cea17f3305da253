/*
 * Runs one dialog in two modes, told apart by whether m_editedId is empty. Creating fills the
 * session and term choosers and presets the dates; editing hides the choosers and loads the dates
 * of a record. The four date fields keep a fixed order throughout: CA opening, CA closing, exam
 * opening, exam closing. An unset date is held in its field as the minimum value, which setDate
 * writes and dates() turns back into an invalid QDateTime.
 */
#include "workspace/settings/examsettingsdialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The earliest value of a date field stands for "not set".
const QDateTime unset(QDate(2000, 1, 1), QTime(0, 0));

// A term may carry its session as an object, whose id is taken directly, or as text, which is
// looked up among the session names. With a session named "2024/2025" in the list, a term holding
// that text gets that session's id. Text that matches no name gives an empty id, and offerTerms
// then treats the term as belonging to no particular session.
QString sessionIdOf(const QJsonObject &term, const QJsonArray &sessions)
{
    const QJsonValue session = term.value("session"_L1);
    if (session.isObject())
        return session["_id"_L1].toString();
    for (const QJsonValue &candidate : sessions) {
        if (candidate["session"_L1].toString() == session.toString())
            return candidate["_id"_L1].toString();
    }
    return {};
}

} // namespace

ExamSettingsDialog::ExamSettingsDialog(QWidget *host)
    : FormDialog(host, u"Create Exam Settings"_s, u"Create"_s, true)
{
    modal()->setObjectName(u"examSettingsDialog"_s);
    saveButton()->setObjectName(u"saveExamSettings"_s);

    m_choosers = new QWidget(body());
    auto *choosers = new QGridLayout(m_choosers);
    choosers->setContentsMargins(0, 0, 0, 8);
    choosers->setHorizontalSpacing(12);
    m_session = new QComboBox(m_choosers);
    m_session->setObjectName(u"examSession"_s);
    m_term = new QComboBox(m_choosers);
    m_term->setObjectName(u"examTerm"_s);
    choosers->addWidget(FormFields::label(u"Session"_s, m_choosers), 0, 0);
    choosers->addWidget(FormFields::label(u"Term"_s, m_choosers), 0, 1);
    choosers->addWidget(m_session, 1, 0);
    choosers->addWidget(m_term, 1, 1);
    fields()->addWidget(m_choosers);
    // The activated signal fires for a user's choice but not for setCurrentIndex, so openToCreate
    // has to call offerTerms itself.
    connect(m_session, &QComboBox::activated, this, [this] { offerTerms(); });

    const QStringList headings { u"CA Portal Opening & Closing"_s, u"Exam Portal Opening & Closing"_s };
    const QStringList names { u"caOpen"_s, u"caClose"_s, u"examOpen"_s, u"examClose"_s };
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    for (int index = 0; index < 4; ++index) {
        auto *field = new QDateTimeEdit(body());
        field->setObjectName(names.at(index));
        field->setCalendarPopup(true);
        field->setDisplayFormat(u"dd MMM yyyy HH:mm"_s);
        // QDateTimeEdit shows its special text when the value equals the minimum, so this line and
        // the next together make the unset value read "Not set". That exact moment cannot be
        // entered as a real date.
        field->setMinimumDateTime(unset);
        field->setSpecialValueText(u"Not set"_s);
        field->setAccessibleName(headings.at(index / 2) + (index % 2 ? u" (closing)"_s : u" (opening)"_s));
        m_dates.append(field);
        // Two fields make a pair under one heading. Index 3 gives row 2: its heading was placed
        // there by index 2, and the field goes to row 3, column 1.
        const int row = (index / 2) * 2;
        if (index % 2 == 0)
            grid->addWidget(FormFields::label(headings.at(index / 2), body()), row, 0, 1, 2);
        grid->addWidget(field, row + 1, index % 2);
    }
    fields()->addLayout(grid);
}

void ExamSettingsDialog::setDate(int index, const QDateTime &time)
{
    // Valid times are converted to local time for display; an invalid one, such as a missing date
    // in a record, becomes the unset value.
    m_dates.at(index)->setDateTime(time.isValid() ? time.toLocalTime() : unset);
}

void ExamSettingsDialog::openToCreate(const QJsonArray &sessions, const QJsonArray &terms,
                                      const QDateTime &now)
{
    // An empty id is what makes isCreating() true, so a dialog used for editing before returns to
    // create mode here.
    m_editedId.clear();
    m_sessions = sessions;
    m_terms = terms;
    modal()->setTitle(u"Create Exam Settings"_s);
    saveButton()->setText(u"Create"_s);
    m_choosers->show();
    m_session->clear();
    m_session->addItem(u"Select session"_s, QString());
    for (const QJsonValue &session : sessions)
        m_session->addItem(session["session"_L1].toString(), session["_id"_L1].toString());
    QString activeTerm;
    QString activeSession;
    for (const QJsonValue &term : terms) {
        if (term["status"_L1].toString() == u"active"_s) {
            activeTerm = term["_id"_L1].toString();
            activeSession = sessionIdOf(term.toObject(), sessions);
            // The first active term wins if several are marked so.
            break;
        }
    }
    // Item 0 is the "Select session" entry. Without an active session the first real one, item 1,
    // is chosen, or item 0 if the list is empty. A session id that is not in the box gives -1,
    // which max below turns into 0.
    const int sessionIndex
        = activeSession.isEmpty() ? (sessions.isEmpty() ? 0 : 1) : m_session->findData(activeSession);
    m_session->setCurrentIndex(std::max(0, sessionIndex));
    // The term box is rebuilt for the session just selected, so this must run before the active
    // term is looked up in it.
    offerTerms();
    m_term->setCurrentIndex(std::max(0, m_term->findData(activeTerm)));
    const SettingsRules::PortalDates dates = SettingsRules::createDefaults(now);
    setDate(0, dates.caOpen);
    setDate(1, dates.caClose);
    setDate(2, dates.examOpen);
    setDate(3, dates.examClose);
    open();
}

void ExamSettingsDialog::openToEdit(const QJsonObject &record)
{
    m_editedId = record.value("_id"_L1).toString();
    modal()->setTitle(u"Edit dates · "_s + SettingsRules::recordTitle(record));
    saveButton()->setText(u"Save dates"_s);
    m_choosers->hide();
    const auto date = [&record](const char *portal, const char *field) {
        // An absent portal or date reads as empty text, which parses to an invalid time, and
        // setDate shows that as unset.
        return QDateTime::fromString(record.value(QLatin1String(portal))[QLatin1String(field)].toString(),
                                     Qt::ISODateWithMs);
    };
    setDate(0, date("ca", "openDate"));
    setDate(1, date("ca", "closeDate"));
    setDate(2, date("exam", "openDate"));
    setDate(3, date("exam", "closeDate"));
    open();
}

void ExamSettingsDialog::offerTerms()
{
    // On the "Select session" entry this id is empty, so only terms without a known session are
    // offered.
    const QString session = m_session->currentData().toString();
    m_term->clear();
    m_term->addItem(u"Select term"_s, QString());
    for (const QJsonValue &term : m_terms) {
        const QString owner = sessionIdOf(term.toObject(), m_sessions);
        if (owner.isEmpty() || owner == session)
            m_term->addItem(term["term"_L1].toString(), term["_id"_L1].toString());
    }
}

QString ExamSettingsDialog::sessionId() const
{
    return m_session->currentData().toString();
}

QString ExamSettingsDialog::termId() const
{
    return m_term->currentData().toString();
}

SettingsRules::PortalDates ExamSettingsDialog::dates() const
{
    const auto value = [this](int index) {
        const QDateTime time = m_dates.at(index)->dateTime();
        return time == unset ? QDateTime() : time;
    };
    return { value(0), value(1), value(2), value(3) };
}

QString ExamSettingsDialog::problem()
{
    // Only create mode needs a session and term. When editing, the choosers are hidden and may
    // still hold what an earlier use left in them.
    if (isCreating() && (sessionId().isEmpty() || termId().isEmpty()))
        return u"Choose the session and term."_s;
    return SettingsRules::windowProblem(dates());
}

void ExamSettingsDialog::clearFields()
{
    // An invalid time resets a field to "Not set". The mode and the choosers are left alone, as
    // both open methods set up what they need.
    for (int index = 0; index < m_dates.size(); ++index)
        setDate(index, {});
}

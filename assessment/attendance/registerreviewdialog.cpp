/*
 * Lays a refused save beside the register now on the server, row by row, and builds the save that
 * replaces it. fill loads what was sent and draws the rows; setServerRegister then brings the
 * server's side, or an error text, and draws them again. From there the table is the working
 * state: its items carry the student ids and raw marks under Qt::UserRole, and its combo boxes
 * carry the choices. chooseAll, chosenMarks, problem and correctedWrite read everything back from
 * those rows. fill has to come first, because setServerRegister uses the date and the sent marks
 * it stores.
 */
#include "assessment/attendance/registerreviewdialog.h"

#include "kit/buttons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The values are used directly as column indexes, so their order must match the header labels and
// the column count given in the constructor.
enum Column { Student, Sent, OnServer, Keep };

// Looks the status up among the known ones. An empty status, as for a student with no mark on one
// side, or an unknown one gives the dash.
QString labelOf(const QString &status)
{
    for (const AttendanceRules::Status &known : AttendanceRules::statuses()) {
        if (known.value == status)
            return known.label;
    }
    return u"—"_s;
}

} // namespace

RegisterReviewDialog::RegisterReviewDialog(QWidget *host)
    : FormDialog(host, u"Compare the register"_s, u"Send this register"_s, true)
{
    m_intro = new QLabel(u"Reading the register on the server…"_s, body());
    m_intro->setObjectName(u"reviewIntro"_s);
    m_intro->setTextFormat(Qt::PlainText);
    m_intro->setWordWrap(true);
    fields()->addWidget(m_intro);

    auto *choices = new QHBoxLayout;
    auto *mine = Buttons::secondary(u"Keep all of mine"_s, body());
    mine->setObjectName(u"keepMine"_s);
    auto *theirs = Buttons::secondary(u"Take all on the server"_s, body());
    theirs->setObjectName(u"takeTheirs"_s);
    choices->addWidget(mine);
    choices->addWidget(theirs);
    choices->addStretch();
    fields()->addLayout(choices);
    connect(mine, &QPushButton::clicked, this, [this] { chooseAll(false); });
    connect(theirs, &QPushButton::clicked, this, [this] { chooseAll(true); });

    m_table = new QTableWidget(0, 4, body());
    m_table->setObjectName(u"reviewTable"_s);
    m_table->setHorizontalHeaderLabels({ u"Student"_s, u"You sent"_s, u"On the server now"_s, u"Send"_s });
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This has to follow the call above, which sets the mode of all columns at once and would undo
    // the stretch.
    m_table->horizontalHeader()->setSectionResizeMode(Student, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setMinimumHeight(280);
    fields()->addWidget(m_table);
}

void RegisterReviewDialog::fill(const QJsonObject &payload)
{
    m_classId = payload.value("classId"_L1).toString();
    m_date = QDate::fromString(payload.value("date"_L1).toString(), Qt::ISODate);
    m_sent = AttendanceRules::sentMarks(payload);
    showLines();
}

void RegisterReviewDialog::setServerRegister(const std::optional<AttendanceRules::Register> &current,
                                             const QString &classLabel, const QString &error)
{
    m_current = current;
    m_classLabel = classLabel;
    m_readError = error;
    if (!current)
        m_intro->setText(error);
    else
        m_intro->setText(
            u"Somebody else saved the register of %1 for %2 after you took it. Choose each "
            u"student's mark, then send the register."_s.arg(classLabel, AttendanceRules::isoDate(m_date)));
    showLines();
}

// Rebuilds all rows from m_sent and m_current. The choices live only in the combo boxes, so a
// rebuild discards what the user has picked and starts again from the defaults.
void RegisterReviewDialog::showLines()
{
    // The server's students in its order, then any the save sent that it no longer lists.
    QList<std::pair<QString, QString>> students;
    QHash<QString, QString> theirs;
    if (m_current) {
        for (const QJsonValue &value : std::as_const(m_current->lines)) {
            const QJsonObject line = value.toObject();
            const QString id = line.value("studentId"_L1).toString();
            students.append({ id, line.value("name"_L1).toString() });
            theirs.insert(id, line.value("status"_L1).toString());
        }
    }
    // The sent marks hold ids but no names, so the id is shown as the name here. While no server
    // register is held, every row comes from this loop, in the hash's arbitrary order.
    for (auto sent = m_sent.cbegin(); sent != m_sent.cend(); ++sent) {
        if (!theirs.contains(sent.key()))
            students.append({ sent.key(), sent.key() });
    }
    m_table->setRowCount(int(students.size()));
    for (int row = 0; row < students.size(); ++row) {
        const auto &[id, name] = students.at(row);
        auto *student = new QTableWidgetItem(name);
        // The id travels with the row, since the visible name cannot identify a student;
        // chosenMarks and correctedWrite read it from here.
        student->setData(Qt::UserRole, id);
        m_table->setItem(row, Student, student);
        m_table->setItem(row, Sent, new QTableWidgetItem(labelOf(m_sent.value(id))));
        m_table->setItem(row, OnServer, new QTableWidgetItem(labelOf(theirs.value(id))));
        auto *keep = new QComboBox(m_table);
        keep->setMinimumContentsLength(8);
        keep->setAccessibleName(u"Mark to send for "_s + name);
        for (const AttendanceRules::Status &status : AttendanceRules::statuses())
            keep->addItem(status.label, status.value);
        // The sent mark is preselected and the server's is used only where none was sent: with A
        // sent and B on the server, the row starts on A. A mark that is not a known status makes
        // findData return -1, which leaves the box without a selection.
        const QString chosen = m_sent.value(id, theirs.value(id));
        keep->setCurrentIndex(keep->findData(chosen));
        m_table->setCellWidget(row, Keep, keep);
        // The raw marks are stored because the label can't be turned back into one: unknown and
        // missing marks both show as a dash. chooseAll needs the real value.
        m_table->item(row, Sent)->setData(Qt::UserRole, m_sent.value(id));
        m_table->item(row, OnServer)->setData(Qt::UserRole, theirs.value(id));
        // Where the two differ is what the user has to settle.
        if (m_current && m_sent.value(id) != theirs.value(id)) {
            for (const int column : { Sent, OnServer }) {
                QFont font = m_table->item(row, column)->font();
                font.setBold(true);
                m_table->item(row, column)->setFont(font);
            }
        }
    }
}

// Maps student id to status. A row whose box has no selection yields an invalid variant, hence an
// empty string, and is left out, so the result can have fewer entries than the table has rows.
QHash<QString, QString> RegisterReviewDialog::chosenMarks() const
{
    QHash<QString, QString> marks;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const auto *keep = qobject_cast<QComboBox *>(m_table->cellWidget(row, Keep));
        const QString status = keep ? keep->currentData().toString() : QString();
        if (!status.isEmpty())
            marks.insert(m_table->item(row, Student)->data(Qt::UserRole).toString(), status);
    }
    return marks;
}

// Sets each box from the mark stored in the chosen column. A row with no mark on that side keeps
// its present choice, so taking all of the server's marks leaves a student whom the server no
// longer lists as they were.
void RegisterReviewDialog::chooseAll(bool theirs)
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        auto *keep = qobject_cast<QComboBox *>(m_table->cellWidget(row, Keep));
        const QString wanted = m_table->item(row, theirs ? OnServer : Sent)->data(Qt::UserRole).toString();
        if (keep && !wanted.isEmpty())
            keep->setCurrentIndex(keep->findData(wanted));
    }
}

// The lines come from the table, so they include students who were sent but are not in the
// server's list. The taken flag and the update time come from the register just read, not from the
// refused payload, so the save refers to the state the user compared against.
WriteDescriptor RegisterReviewDialog::correctedWrite() const
{
    QJsonArray lines;
    for (int row = 0; row < m_table->rowCount(); ++row)
        lines.append(
            QJsonObject { { u"studentId"_s, m_table->item(row, Student)->data(Qt::UserRole).toString() },
                          { u"name"_s, m_table->item(row, Student)->text() } });
    const bool taken = m_current && m_current->taken;
    return AttendanceRules::saveWrite(m_classId, m_classLabel, m_date, lines, chosenMarks(), taken,
                                      m_current ? m_current->updatedAt : std::nullopt);
}

// Without a server register this answers with the read error, or with a waiting text if there is
// none. Otherwise the shared saveProblem rule judges the ids in the table against the marks chosen
// so far.
QString RegisterReviewDialog::problem()
{
    if (!m_current)
        return m_readError.isEmpty() ? u"The register on the server has not been read yet."_s : m_readError;
    QJsonArray lines;
    for (int row = 0; row < m_table->rowCount(); ++row)
        lines.append(
            QJsonObject { { u"studentId"_s, m_table->item(row, Student)->data(Qt::UserRole).toString() } });
    return AttendanceRules::saveProblem(lines, chosenMarks());
}

// Emptying the table also drops the choices, which are kept nowhere else. Without m_current,
// problem goes back to its answer for an unread register.
void RegisterReviewDialog::clearFields()
{
    m_table->setRowCount(0);
    m_sent.clear();
    m_current.reset();
}

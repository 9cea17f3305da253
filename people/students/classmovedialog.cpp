/*
 * One dialog serves two moves, promotion and graduation, with the kind fixed at construction.
 * setLists stores the records and fills the choosers, showStudents rebuilds the checklist for the
 * chosen class, and showCount then refreshes the button. m_excluded holds the ids set aside so
 * that they survive a rebuild: a tick writes to it, a rebuild reads from it. The ids the write
 * leaves out are read back from the rows, so setLists has to run before there is anyone to move.
 */
#include "people/students/classmovedialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/recordchooser.h"
#include "people/students/studentsrules.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QComboBox *chooser(const QString &objectName, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    return box;
}

} // namespace

// The button's caption is passed empty because showCount writes it, with the number of students in
// it.
ClassMoveDialog::ClassMoveDialog(Kind kind, QWidget *host)
    : FormDialog(host,
                 kind == Kind::Promotion ? u"Academic Promotion & Class Transfer"_s : u"Graduate students"_s,
                 {}, true)
    , m_kind(kind)
{
    const bool promotion = kind == Kind::Promotion;
    modal()->setObjectName(promotion ? u"promotionDialog"_s : u"graduationDialog"_s);
    saveButton()->setObjectName(promotion ? u"promoteStudents"_s : u"graduateStudents"_s);
    QLabel *explanation = FormFields::hint(
        promotion ? u"All active students in the current class are promoted to the target class, except any "
                    "you exclude below."_s
                  : u"Pick the final-year class. Untick anyone who is not leaving."_s,
        body());
    fields()->addWidget(explanation);
    m_from = chooser(u"fromClass"_s, body());
    fields()->addWidget(FormFields::label(promotion ? u"Current Class *"_s : u"Class"_s, body()));
    fields()->addWidget(m_from);
    // Graduation has no target and no session: both pointers stay null there, so code shared by
    // the two kinds tests them before use, and toClassId and sessionId return an empty id.
    if (promotion) {
        m_to = chooser(u"toClass"_s, body());
        fields()->addWidget(FormFields::label(u"Target Class *"_s, body()));
        fields()->addWidget(m_to);
        m_session = chooser(u"promotionSession"_s, body());
        fields()->addWidget(FormFields::label(u"Academic Session"_s, body()));
        fields()->addWidget(m_session);
        // The target does not change who is listed, only whether the button is enabled, so the
        // checklist is not rebuilt.
        connect(m_to, &QComboBox::currentIndexChanged, this, &ClassMoveDialog::showCount);
    }
    m_listTitle = FormFields::label({}, body());
    m_students = new QListWidget(body());
    m_students->setObjectName(u"classStudents"_s);
    m_students->setMinimumHeight(180);
    fields()->addWidget(m_listTitle);
    fields()->addWidget(m_students);
    // Another class starts with nobody set aside.
    connect(m_from, &QComboBox::currentIndexChanged, this, [this] {
        m_excluded.clear();
        showStudents();
    });
    connect(m_students, &QListWidget::itemChanged, this, &ClassMoveDialog::onStudentTicked);
}

void ClassMoveDialog::setLists(const QJsonArray &students, const QJsonArray &classes,
                               const QJsonArray &sessions)
{
    m_allStudents = students;
    m_classes = classes;
    const bool promotion = m_kind == Kind::Promotion;
    const auto sourceLabel = [&students, promotion](const QJsonObject &schoolClass) {
        return promotion ? StudentsRules::promotionSourceLabel(schoolClass, students)
                         : StudentsRules::classLabel(schoolClass);
    };
    // Refilling the chooser changes its index, and the handler for that clears m_excluded;
    // blocked, the students set aside outlast a reload. The handler's rebuild is blocked too,
    // hence the call to showStudents at the end.
    const QSignalBlocker blocking(m_from);
    RecordChooser::fill(m_from, promotion ? u"Select source class"_s : u"Select class"_s, classes,
                        sourceLabel, RecordChooser::chosenId(m_from));
    if (m_to)
        RecordChooser::fill(m_to, u"Select target class"_s, classes, StudentsRules::classLabel,
                            RecordChooser::chosenId(m_to));
    if (m_session) {
        // With no session chosen, the first in the list is preselected; a session already chosen
        // is asked for again.
        const QString chosen = RecordChooser::chosenId(m_session);
        RecordChooser::fill(
            m_session, u"No session"_s, sessions,
            [](const QJsonObject &session) { return session.value("session"_L1).toString(); },
            chosen.isEmpty() && !sessions.isEmpty() ? sessions.first().toObject().value("_id"_L1).toString()
                                                    : chosen);
    }
    showStudents();
}

void ClassMoveDialog::openForClass()
{
    m_excluded.clear();
    // Graduation starts again without a class, while promotion keeps its choosers as they were.
    // The signal is blocked because the rebuild follows anyway.
    if (m_kind == Kind::Graduation) {
        const QSignalBlocker blocking(m_from);
        RecordChooser::choose(m_from, {});
    }
    showStudents();
    open();
}

void ClassMoveDialog::fill(const QString &fromClassId, const QString &toClassId, const QString &sessionId,
                           const QStringList &excluded)
{
    {
        const QSignalBlocker blocking(m_from);
        RecordChooser::choose(m_from, fromClassId);
    }
    if (m_to)
        RecordChooser::choose(m_to, toClassId);
    if (m_session)
        RecordChooser::choose(m_session, sessionId);
    // Set after the class and before the rebuild: showStudents takes each row's tick from this
    // set.
    m_excluded = QSet<QString>(excluded.cbegin(), excluded.cend());
    showStudents();
}

// Keeps m_excluded in step with the boxes. The same tick means opposite things: in a promotion a
// ticked student is added to the set, in a graduation removed from it.
void ClassMoveDialog::onStudentTicked(QListWidgetItem *item)
{
    const Qt::CheckState leftOut = m_kind == Kind::Promotion ? Qt::Checked : Qt::Unchecked;
    const QString id = item->data(Qt::UserRole).toString();
    if (item->checkState() == leftOut)
        m_excluded.insert(id);
    else
        m_excluded.remove(id);
    showCount();
}

void ClassMoveDialog::showStudents()
{
    // Without this, setData below would already emit itemChanged while the row has no tick, which
    // reads as unchecked. onStudentTicked would then drop the id from m_excluded in a promotion,
    // or add it in a graduation, before the tick is worked out from that set.
    const QSignalBlocker blocking(m_students);
    m_students->clear();
    const QString classId = fromClassId();
    const QJsonArray active = StudentsRules::activeInClass(m_allStudents, classId);
    const bool promotion = m_kind == Kind::Promotion;
    m_listTitle->setVisible(!classId.isEmpty());
    m_students->setVisible(!classId.isEmpty());
    m_listTitle->setText(promotion ? u"Exclude from promotion (%1 students in class)"_s.arg(active.size())
                                   : u"Students leaving"_s);
    for (const QJsonValue &value : active) {
        const QJsonObject student = value.toObject();
        auto *item
            = new QListWidgetItem(u"%1 %2 · %3"_s.arg(student.value("firstName"_L1).toString(),
                                                      student.value("lastName"_L1).toString(),
                                                      student.value("registrationNumber"_L1).toString()),
                                  m_students);
        const QString id = student.value("_id"_L1).toString();
        item->setData(Qt::UserRole, id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Ticked when both sides agree. Promotion with the student set aside is true == true,
        // ticked; graduation with the student set aside is false == true, unticked; graduation
        // with nobody set aside is false == false, so everyone starts ticked.
        item->setCheckState(promotion == m_excluded.contains(id) ? Qt::Checked : Qt::Unchecked);
    }
    if (!classId.isEmpty() && active.isEmpty()) {
        auto *item = new QListWidgetItem(promotion ? u"No students currently in this class."_s
                                                   : u"No active students in this class."_s,
                                         m_students);
        // Having no flags also marks this row as a notice: excluded() skips it by that. It reads
        // as unchecked, so a graduation would otherwise report it as a student with an empty id.
        item->setFlags(Qt::NoItemFlags);
    }
    showCount();
}

QString ClassMoveDialog::fromClassId() const
{
    return RecordChooser::chosenId(m_from);
}

QString ClassMoveDialog::toClassId() const
{
    return m_to ? RecordChooser::chosenId(m_to) : QString();
}

QString ClassMoveDialog::sessionId() const
{
    return m_session ? RecordChooser::chosenId(m_session) : QString();
}

// Reads the rows, not m_excluded, which may still hold ids that a reload or fill() brought in and
// that are not active in the chosen class. Those never reach the write.
QStringList ClassMoveDialog::excluded() const
{
    const Qt::CheckState leftOut = m_kind == Kind::Promotion ? Qt::Checked : Qt::Unchecked;
    QStringList ids;
    for (int row = 0; row < m_students->count(); ++row) {
        const QListWidgetItem *item = m_students->item(row);
        if (item->flags() != Qt::NoItemFlags && item->checkState() == leftOut)
            ids.append(item->data(Qt::UserRole).toString());
    }
    return ids;
}

// The active students of the class less the excluded ones, in the order activeInClass gives: of A,
// B and C with B unticked, A and C.
QStringList ClassMoveDialog::included() const
{
    QStringList ids;
    const QStringList out = excluded();
    for (const QJsonValue &student : StudentsRules::activeInClass(m_allStudents, fromClassId())) {
        const QString id = student.toObject().value("_id"_L1).toString();
        if (!out.contains(id))
            ids.append(id);
    }
    return ids;
}

int ClassMoveDialog::movedCount() const
{
    const QStringList out = excluded();
    return StudentsRules::promotedCount(m_allStudents, fromClassId(),
                                        QSet<QString>(out.cbegin(), out.cend()));
}

// A promotion is enabled by its two classes alone, whatever the count; a graduation needs at least
// one student.
void ClassMoveDialog::showCount()
{
    const int count = movedCount();
    if (m_kind == Kind::Promotion) {
        saveButton()->setText(u"Promote (%1) Students"_s.arg(count));
        saveButton()->setEnabled(!fromClassId().isEmpty() && !toClassId().isEmpty());
    } else {
        saveButton()->setText(u"Graduate %1"_s.arg(count));
        saveButton()->setEnabled(count > 0);
    }
}

QString ClassMoveDialog::problem()
{
    // Tested before the count, so that a graduation without a class is told to choose one rather
    // than to tick a student.
    if (fromClassId().isEmpty() || (m_kind == Kind::Promotion && toClassId().isEmpty()))
        return u"Choose the classes first."_s;
    if (m_kind == Kind::Graduation && movedCount() == 0)
        return u"Tick at least one student."_s;
    return {};
}

void ClassMoveDialog::clearFields()
{
    m_excluded.clear();
    showStudents();
}

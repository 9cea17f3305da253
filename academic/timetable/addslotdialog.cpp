/*
 * Lays out the four inputs of a new period and reads them back as texts when asked; no copy of the
 * values is kept beside the widgets. The constructor makes the subject chooser before it calls
 * setSubjects(), which fills it and can be called again whenever the offered subjects change. An
 * empty subjectName() means that nothing is chosen, and problem() and setSubjects() both build on
 * that.
 */
#include "academic/timetable/addslotdialog.h"

#include "academic/timetable/timetablerules.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QTimeEdit *clock(QTime time, const QString &name, QWidget *parent)
{
    auto *edit = new QTimeEdit(time, parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(u"HH:mm"_s);
    return edit;
}

} // namespace

AddSlotDialog::AddSlotDialog(QWidget *host)
    : FormDialog(host, u"Add Period Slot"_s, u"Add to Grid"_s)
{
    modal()->setObjectName(u"addSlotDialog"_s);
    saveButton()->setObjectName(u"addToGrid"_s);
    m_day = new QComboBox(body());
    m_day->setObjectName(u"slotDay"_s);
    m_day->addItems(TimetableRules::schoolDays());
    m_subject = new QComboBox(body());
    m_subject->setObjectName(u"slotSubject"_s);
    // Keeps a long subject name from widening the dialog; the width follows the 16 characters set
    // below.
    m_subject->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_subject->setMinimumContentsLength(16);
    setSubjects({});
    m_start = clock(QTime(8, 0), u"slotStart"_s, body());
    m_end = clock(QTime(8, 45), u"slotEnd"_s, body());

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->addWidget(FormFields::label(u"Day of Week *"_s, body()), 0, 0);
    grid->addWidget(FormFields::label(u"Subject *"_s, body()), 0, 1);
    grid->addWidget(m_day, 1, 0);
    grid->addWidget(m_subject, 1, 1);
    grid->addWidget(FormFields::label(u"Start Time"_s, body()), 2, 0);
    grid->addWidget(FormFields::label(u"End Time"_s, body()), 2, 1);
    grid->addWidget(m_start, 3, 0);
    grid->addWidget(m_end, 3, 1);
    fields()->addLayout(grid);
}

void AddSlotDialog::setSubjects(const QJsonArray &subjects)
{
    // Read before clear() drops it.
    const QString chosen = subjectName();
    m_subject->clear();
    m_subject->addItem(u"Select subject"_s, QString());
    // The user cannot pick the placeholder again, but code can still set index 0.
    if (auto *model = qobject_cast<QStandardItemModel *>(m_subject->model()))
        model->item(0)->setEnabled(false);
    for (const QJsonValue &subject : subjects) {
        const QString name = subject.toObject().value("subjectName"_L1).toString();
        m_subject->addItem(name, name);
    }
    // If the earlier subject is not in the new list, findData() gives -1, which becomes 0, the
    // placeholder.
    m_subject->setCurrentIndex(std::max(0, chosen.isEmpty() ? 0 : m_subject->findData(chosen)));
}

QString AddSlotDialog::day() const
{
    return m_day->currentText();
}

QString AddSlotDialog::subjectName() const
{
    return m_subject->currentData().toString();
}

QString AddSlotDialog::start() const
{
    // Zero-padded, as in "08:05", so that sorting these texts sorts the times.
    return m_start->time().toString(u"HH:mm"_s);
}

QString AddSlotDialog::end() const
{
    return m_end->time().toString(u"HH:mm"_s);
}

QString AddSlotDialog::problem()
{
    return subjectName().isEmpty() ? u"Select a subject."_s : QString();
}

void AddSlotDialog::clearFields()
{
    m_subject->setCurrentIndex(0);
}

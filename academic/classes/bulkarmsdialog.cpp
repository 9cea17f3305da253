/*
 * Collects one class level, a comma-separated line of arm names and a section, from which many
 * arms are made in one go. The line of names is the only source for both the live count and the
 * list that arms() returns, so neither is stored separately. The base form decides when to check
 * and clear the input through the two overrides. Whoever reopens the form with earlier values must
 * supply the sections first and the values second.
 */
#include "academic/classes/bulkarmsdialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/recordchooser.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

BulkArmsDialog::BulkArmsDialog(QWidget *host)
    : FormDialog(host, u"Generate Bulk Class Streams"_s, u"Generate All Arms"_s)
{
    modal()->setObjectName(u"bulkArmsDialog"_s);
    saveButton()->setObjectName(u"generateArms"_s);
    m_code = new QLineEdit(body());
    m_code->setObjectName(u"bulkLevel"_s);
    m_code->setPlaceholderText(u"e.g. JSS 1, SSS 2, Primary 4"_s);
    m_arms = new QLineEdit(body());
    m_arms->setObjectName(u"bulkArmNames"_s);
    m_arms->setPlaceholderText(u"e.g. Gold, Diamond, Silver, Emerald"_s);
    // The starting text is worked out from an empty line, because textChanged has not fired yet.
    m_count = FormFields::hint(ClassesRules::bulkCountText({}), body());
    m_count->setObjectName(u"bulkCount"_s);
    m_section = new QComboBox(body());
    m_section->setObjectName(u"bulkSection"_s);
    setSections({});
    fields()->addWidget(FormFields::label(u"Target Class Level *"_s, body()));
    fields()->addWidget(m_code);
    fields()->addWidget(FormFields::label(u"Arm / Subclass Names (Comma-separated) *"_s, body()));
    fields()->addWidget(m_arms);
    fields()->addWidget(m_count);
    fields()->addWidget(FormFields::label(u"Academic Section *"_s, body()));
    fields()->addWidget(m_section);
    // textChanged also fires for setText() and clear(), not just for typing, so fill() and
    // clearFields() bring the count up to date without touching it themselves.
    connect(m_arms, &QLineEdit::textChanged, m_count,
            [this](const QString &text) { m_count->setText(ClassesRules::bulkCountText(text)); });
}

void BulkArmsDialog::setSections(const QJsonArray &sections)
{
    // Remember the chosen id before the box is refilled; only when there is none does the first
    // section's id take its place.
    QString wanted = RecordChooser::chosenId(m_section);
    if (wanted.isEmpty() && !sections.isEmpty())
        wanted = sections.first().toObject().value("_id"_L1).toString();
    RecordChooser::fill(m_section, u"Select a section"_s, sections, ClassesRules::sectionName, wanted);
}

void BulkArmsDialog::fill(const QString &sectionId, const QString &code, const QStringList &arms)
{
    RecordChooser::choose(m_section, sectionId);
    m_code->setText(code);
    // Joined with the separator the field expects: Gold and Diamond become "Gold, Diamond", which
    // arms() can split again.
    m_arms->setText(arms.join(u", "_s));
}

ClassesRules::Section BulkArmsDialog::section() const
{
    // The name is the text the box shows at this moment and goes along with the id; problem()
    // looks at the id alone.
    return { RecordChooser::chosenId(m_section), m_section->currentText() };
}

QString BulkArmsDialog::code() const
{
    return m_code->text().trimmed();
}

QStringList BulkArmsDialog::arms() const
{
    return ClassesRules::distinctArmNames(m_arms->text());
}

QString BulkArmsDialog::countText() const
{
    return m_count->text();
}

QString BulkArmsDialog::problem()
{
    return ClassesRules::bulkFormProblem(section().id, m_code->text(), m_arms->text());
}

void BulkArmsDialog::clearFields()
{
    // Only the names go, so the same level and section can be used for another batch. Clearing
    // them also resets the count.
    m_arms->clear();
}

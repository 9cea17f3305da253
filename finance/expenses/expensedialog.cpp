#include "finance/expenses/expensedialog.h"

#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/recordchooser.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

void refill(QComboBox *chooser, const QString &prompt, const QJsonArray &records, const char *field)
{
    const QString kept = RecordChooser::chosenId(chooser);
    const QString first = records.isEmpty() ? QString() : records.first()["_id"_L1].toString();
    RecordChooser::fill(
        chooser, prompt, records,
        [field](const QJsonObject &record) { return record.value(QLatin1String(field)).toString(); },
        kept.isEmpty() ? first : kept);
}

} // namespace

ExpenseDialog::ExpenseDialog(QWidget *host)
    : FormDialog(host, u"Record School Expense"_s, u"Submit Expense"_s)
{
    modal()->setObjectName(u"expenseDialog"_s);
    saveButton()->setObjectName(u"saveExpense"_s);
    m_reason = new QLineEdit(body());
    m_reason->setObjectName(u"expenseReason"_s);
    m_reason->setPlaceholderText(u"e.g. Science Lab Supplies, Generator Fuel, Sports Equipment"_s);
    m_reason->setMaxLength(300);
    m_amount = new QLineEdit(body());
    m_amount->setObjectName(u"expenseAmount"_s);
    m_amount->setPlaceholderText(u"e.g. 150000"_s);
    m_amount->setValidator(new QIntValidator(0, 2000000000, m_amount));
    m_section = new QComboBox(body());
    m_section->setObjectName(u"expenseSection"_s);
    m_session = new QComboBox(body());
    m_session->setObjectName(u"expenseSession"_s);
    m_term = new QComboBox(body());
    m_term->setObjectName(u"expenseTerm"_s);
    const QList<std::pair<QString, QWidget *>> rows = { { u"Expense Purpose / Reason *"_s, m_reason },
                                                        { u"Amount Spent (₦) *"_s, m_amount },
                                                        { u"Section *"_s, m_section },
                                                        { u"Academic Session *"_s, m_session },
                                                        { u"Academic Term *"_s, m_term } };
    for (const auto &[label, field] : rows) {
        fields()->addWidget(FormFields::label(label, body()));
        fields()->addWidget(field);
    }
    setChoices({}, {}, {});
}

void ExpenseDialog::setChoices(const QJsonArray &sections, const QJsonArray &sessions,
                               const QJsonArray &terms)
{
    refill(m_section, u"Select section"_s, sections, "name");
    refill(m_session, u"Select session"_s, sessions, "session");
    refill(m_term, u"Select term"_s, terms, "term");
}

void ExpenseDialog::openForNew()
{
    showAs({});
    open();
}

void ExpenseDialog::openFor(const QJsonObject &expense)
{
    fill(expense.value("_id"_L1).toString(), ExpensesRules::formOf(expense));
    open();
}

void ExpenseDialog::fill(const QString &expenseId, const ExpensesRules::ExpenseForm &form)
{
    showAs(expenseId);
    m_reason->setText(form.reason);
    m_amount->setText(form.amount);
    choose(form.sectionId, form.sessionId, form.termId);
}

void ExpenseDialog::choose(const QString &sectionId, const QString &sessionId, const QString &termId)
{
    RecordChooser::choose(m_section, sectionId);
    RecordChooser::choose(m_session, sessionId);
    RecordChooser::choose(m_term, termId);
}

void ExpenseDialog::showAs(const QString &expenseId)
{
    m_expenseId = expenseId;
    modal()->setTitle(expenseId.isEmpty() ? u"Record School Expense"_s : u"Edit Expense Record"_s);
    saveButton()->setText(expenseId.isEmpty() ? u"Submit Expense"_s : u"Save Changes"_s);
}

ExpensesRules::ExpenseForm ExpenseDialog::values() const
{
    return { m_reason->text(), m_amount->text(), RecordChooser::chosenId(m_section),
             RecordChooser::chosenId(m_term), RecordChooser::chosenId(m_session) };
}

QString ExpenseDialog::problem()
{
    return ExpensesRules::expenseProblem(values());
}

void ExpenseDialog::clearFields()
{
    m_reason->clear();
    m_amount->clear();
}

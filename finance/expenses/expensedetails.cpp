/*
 * Shows one expense in a modal dialog and, while it is pending, offers a note and the buttons to
 * approve or reject it. Nothing is decided or sent here: the buttons are passed on as signals, and
 * the listener reads the note back and reports progress through setBusy(). The constructor builds
 * the widgets once; openFor() then resets their text, visibility and enabled state, so one
 * instance serves entry after entry.
 */
#include "finance/expenses/expensedetails.h"

#include "finance/expenses/expensesrules.h"
#include "finance/fees/feesrules.h"
#include "kit/buttons.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Reads a name out of a nested record, such as the section's name. A missing field, or one holding
// a plain id instead of an object, turns into an empty object in toObject() and so ends as the
// dash, not as a blank or a raw id.
QString pointer(const QJsonObject &expense, const char *field, const char *name)
{
    const QString text = expense.value(QLatin1String(field)).toObject().value(QLatin1String(name)).toString();
    return text.isEmpty() ? u"—"_s : text;
}

QString detailsText(const QJsonObject &expense)
{
    // All seven values go into one arg() call, which replaces the markers in a single pass. A
    // purpose such as "Fuel %2" stays as typed; chained calls would put the amount into it.
    QString text
        = u"Purpose: %1\nAmount Spent: %2\nStatus: %3\nSection & Term: %4 • %5\nDate: %6\nRequester: %7"_s
              .arg(expense.value("reason"_L1).toString(),
                   ExpensesRules::money(ExpensesRules::amountOf(expense)),
                   ExpensesRules::statusText(expense.value("status"_L1).toString()),
                   pointer(expense, "section", "name"), pointer(expense, "term", "term"),
                   FeesRules::localDate(expense.value("createdAt"_L1).toString()),
                   ExpensesRules::staffName(expense.value("createdBy"_L1)));
    const QString note = expense.value("note"_L1).toString();
    if (!note.isEmpty())
        text += u"\n\nApproval / Rejection Note:\n"_s + note;
    return text;
}

} // namespace

ExpenseDetails::ExpenseDetails(QWidget *host)
    : m_modal(new ModalDialog(host, u"Expense Details"_s))
{
    m_modal->setObjectName(u"expenseDetails"_s);
    auto *body = new QWidget(m_modal);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lines = new QLabel(body);
    m_lines->setObjectName(u"expenseLines"_s);
    // Reasons and notes are other staff members' words.
    m_lines->setTextFormat(Qt::PlainText);
    m_lines->setWordWrap(true);
    // The dialog takes its height from its body once, while the lines are still empty: they keep room
    // for the six that every entry has, and a little more.
    m_lines->setMinimumHeight(m_lines->fontMetrics().lineSpacing() * 7);
    m_noteLabel = FormFields::label(u"Note (required to reject, optional to approve)"_s, body);
    m_note = new QLineEdit(body);
    m_note->setObjectName(u"decisionNote"_s);
    m_note->setPlaceholderText(u"Add a comment for approval or rejection..."_s);
    m_note->setMaxLength(500);
    layout->addWidget(m_lines);
    layout->addWidget(m_noteLabel);
    layout->addWidget(m_note);
    m_modal->setBody(body);
    m_edit = Buttons::secondary(u"Edit"_s, m_modal);
    m_edit->setObjectName(u"editExpense"_s);
    m_close = Buttons::secondary(u"Close"_s, m_modal);
    m_reject = Buttons::danger(u"Reject"_s, m_modal);
    m_reject->setObjectName(u"rejectExpense"_s);
    m_approve = Buttons::primary(u"Approve Outflow"_s, m_modal);
    m_approve->setObjectName(u"approveExpense"_s);
    for (QPushButton *button : { m_edit, m_close, m_reject, m_approve })
        m_modal->addFooterWidget(button);
    connect(m_close, &QPushButton::clicked, this, &ExpenseDetails::close);
    connect(m_modal, &ModalDialog::closeRequested, this, &ExpenseDetails::close);
    connect(m_edit, &QPushButton::clicked, this, &ExpenseDetails::editWanted);
    connect(m_reject, &QPushButton::clicked, this, &ExpenseDetails::rejectWanted);
    connect(m_approve, &QPushButton::clicked, this, &ExpenseDetails::approveWanted);
}

// The modal was created on the host, not on this object, so it has to be deleted here.
ExpenseDetails::~ExpenseDetails()
{
    delete m_modal;
}

void ExpenseDetails::openFor(const QJsonObject &expense)
{
    m_expense = expense;
    m_lines->setText(detailsText(expense));
    m_note->clear();
    // A pending entry shows the note, its label, Reject and Approve, and hides the Close button; a
    // decided entry shows the reverse. Edit is left visible in both cases.
    const bool pending = ExpensesRules::isPending(expense);
    for (QWidget *widget : std::initializer_list<QWidget *> { m_noteLabel, m_note, m_reject, m_approve })
        widget->setVisible(pending);
    m_close->setVisible(!pending);
    // Enabled afresh, so that no busy state carries over from the entry shown before.
    setBusy(false);
    m_modal->open();
    // The keyboard starts where the decision is written, or on Close.
    if (!pending) {
        m_close->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_note->setFocus(Qt::OtherFocusReason);
    // On a short window the body scrolls: the note comes into view once the dialog is laid out.
    QTimer::singleShot(0, m_note, [note = m_note] {
        for (QWidget *outer = note->parentWidget(); outer; outer = outer->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(outer)) {
                area->ensureWidgetVisible(note);
                return;
            }
        }
    });
}

void ExpenseDetails::close()
{
    m_modal->hide();
}

bool ExpenseDetails::isOpen() const
{
    return m_modal && m_modal->isOpen();
}

// Holds back a second decision while one is being sent; Edit and Close are not touched.
void ExpenseDetails::setBusy(bool busy)
{
    m_reject->setEnabled(!busy);
    m_approve->setEnabled(!busy);
}

// Trimmed, so a note of spaces alone counts as empty when a rejection is checked.
QString ExpenseDetails::note() const
{
    return m_note->text().trimmed();
}

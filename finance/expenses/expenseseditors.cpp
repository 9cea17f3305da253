/*
 * Registers, for each kind of expense write, how to build its form, fill it from a refused write
 * and turn the corrected form into a new write. New entries and edits share one dialog and one
 * write builder, told apart by the dialog's expense id; approvals and rejections share another,
 * told apart by the decision. The kind names are the same ones that ExpensesRules::writeKinds()
 * gives.
 */
#include "finance/expenses/expenseseditors.h"

#include "finance/expenses/decisiondialog.h"
#include "finance/expenses/expensedialog.h"
#include "finance/expenses/expensesrules.h"
#include "finance/fees/feesrules.h"
#include "kit/correctionchoices.h"
#include "kit/writeeditors.h"

using namespace Qt::StringLiterals;

namespace {

// The form shows what was sent at once; its choosers then offer the school's sections, sessions and
// terms as the screen reads them, with the ones sent chosen.
void fillExpense(ExpenseDialog &dialog, ApiClient &api, const QString &expenseId, const QJsonObject &sent)
{
    const ExpensesRules::ExpenseForm form = ExpensesRules::sentForm(sent);
    dialog.fill(expenseId, form);
    // The loads are read in the order of the requests: sections, sessions, terms. The form is
    // captured by value because the callback may run after this function has returned.
    CorrectionChoices::offer(&dialog, api,
                             { FeesRules::sectionsList(), FeesRules::sessionsList(), FeesRules::termsList() },
                             [&dialog, form](const QList<ListLoad> &loads) {
                                 dialog.setChoices(loads.at(0).records, loads.at(1).records,
                                                   loads.at(2).records, form.sessionId, form.termId);
                                 // setChoices() is given only a preferred session and term, so the
                                 // section sent has to be chosen here as well.
                                 dialog.choose(form.sectionId, form.sessionId, form.termId);
                             });
}

// A decision names the expense in its path; the reason and amount it waits under come with it.
void fillDecision(DecisionDialog &dialog, ExpensesRules::Decision decision,
                  const WriteEditors::Refused &refused)
{
    // The snapshot holds just the reason and the amount, so the id is put back from the refused
    // write. With recordId "e1", a corrected approval goes to "/expenses/approve/e1" again.
    QJsonObject expense = refused.snapshot;
    expense.insert(u"_id"_s, refused.recordId);
    dialog.fill(decision, expense, refused.payload.value("note"_L1).toString());
}

} // namespace

namespace ExpensesEditors {

// The editors keep callbacks that refer to the ApiClient, so it must outlive them.
void addTo(WriteEditors &editors, ApiClient &api)
{
    const auto makeExpense = [](QWidget *host) { return new ExpenseDialog(host); };
    const auto expenseWrite = [](const ExpenseDialog &dialog, const WriteEditors::Refused &) {
        return dialog.expenseId().isEmpty() ? ExpensesRules::recordWrite(dialog.values())
                                            : ExpensesRules::editWrite(dialog.expenseId(), dialog.values());
    };
    editors.add<ExpenseDialog>(
        u"expenses.record"_s, makeExpense,
        [&api](ExpenseDialog &dialog, const WriteEditors::Refused &refused) {
            fillExpense(dialog, api, {}, refused.payload);
        },
        expenseWrite);
    editors.add<ExpenseDialog>(
        u"expenses.edit"_s, makeExpense,
        [&api](ExpenseDialog &dialog, const WriteEditors::Refused &refused) {
            fillExpense(dialog, api, refused.recordId, refused.payload);
        },
        expenseWrite);

    // The reference to the editors is used only during this call, while the decision is copied
    // into the callback that is stored.
    const auto addDecision = [&editors](const QString &kind, ExpensesRules::Decision decision) {
        editors.add<DecisionDialog>(
            kind, [](QWidget *host) { return new DecisionDialog(host); },
            [decision](DecisionDialog &dialog, const WriteEditors::Refused &refused) {
                fillDecision(dialog, decision, refused);
            },
            [](const DecisionDialog &dialog, const WriteEditors::Refused &) {
                return ExpensesRules::decisionWrite(dialog.decision(), dialog.expense(), dialog.note());
            });
    };
    addDecision(u"expenses.approve"_s, ExpensesRules::Decision::Approve);
    addDecision(u"expenses.reject"_s, ExpensesRules::Decision::Reject);
}

} // namespace ExpensesEditors

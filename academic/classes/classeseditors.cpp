/*
 * Registers, for four kinds of class write, how a refused write is put back into its form and how
 * the corrected form becomes a write again. Each registration pairs a filling step with a building
 * step under the write's kind. Filling uses the sent data at once and then requests fresh choice
 * lists, whose arrival must not lose the values being corrected. The building steps go through the
 * same ClassesRules functions as the classes page, so a corrected write has the same form as a
 * first one.
 */
#include "academic/classes/classeseditors.h"

#include "academic/classes/addclassdialog.h"
#include "academic/classes/bulkarmsdialog.h"
#include "academic/classes/classesrules.h"
#include "academic/classes/editclassdialog.h"
#include "academic/classes/formmasterdialog.h"
#include "academic/period/academicperiodrules.h"
#include "kit/correctionchoices.h"
#include "kit/writeeditors.h"

using namespace Qt::StringLiterals;

namespace {

QString sentText(const QJsonObject &sent, QLatin1StringView field)
{
    return sent.value(field).toString();
}

// The section sent is offered at once, so the form shows it before the school's sections are read;
// the one chosen stays chosen when they come.
QJsonArray sectionSent(const QString &id, const QString &name)
{
    return { QJsonObject { { u"_id"_s, id }, { u"name"_s, name } } };
}

// A template because the section dialogs share no base class that declares setSections(); any
// dialog with that method fits. The callback keeps a reference to the dialog, which is also passed
// as the owner of the request.
template<typename Dialog> void offerSections(Dialog &dialog, ApiClient &api)
{
    CorrectionChoices::offer(&dialog, api, { AcademicPeriodRules::sectionsList() },
                             [&dialog](const QList<ListLoad> &loads) {
                                 // On a failed read the section that was sent stays as the only
                                 // choice, so the form can still be used.
                                 if (loads.first().error.isEmpty())
                                     dialog.setSections(loads.first().records);
                             });
}

} // namespace

namespace ClassesEditors {

void addTo(WriteEditors &editors, ApiClient &api)
{
    editors.add<AddClassDialog>(
        u"class.create"_s,
        [&api](AddClassDialog &dialog, const QJsonObject &sent) {
            // The order matters: the sent section has to be in the list before fill() can choose
            // it by id. The name is left empty because only the id is read from this payload.
            dialog.setSections(sectionSent(sentText(sent, "sectionId"_L1), {}));
            dialog.fill(sentText(sent, "sectionId"_L1), sentText(sent, "code"_L1),
                        sentText(sent, "subclass"_L1));
            offerSections(dialog, api);
        },
        [](const AddClassDialog &dialog) {
            return ClassesRules::createClassWrite(dialog.sectionId(), dialog.code(), dialog.subclass());
        });
    editors.add<BulkArmsDialog>(
        u"class.bulk"_s,
        [&api](BulkArmsDialog &dialog, const QJsonObject &sent) {
            // A bulk write holds one entry per arm, while the form has one level and one section.
            // Those two are taken from the first entry and the arm names from all of them: entries
            // JSS 1 Gold and JSS 1 Diamond become level "JSS 1" with "Gold, Diamond". With no
            // entries, first() on the const array gives an undefined value and the fields come out
            // empty.
            const QJsonArray classes = sent.value("classes"_L1).toArray();
            const QJsonObject first = classes.first().toObject();
            QStringList arms;
            for (const QJsonValue &arm : classes)
                arms.append(sentText(arm.toObject(), "subclass"_L1));
            dialog.setSections(sectionSent(sentText(first, "sectionId"_L1), sentText(first, "section"_L1)));
            dialog.fill(sentText(first, "sectionId"_L1), sentText(first, "code"_L1), arms);
            offerSections(dialog, api);
        },
        [](const BulkArmsDialog &dialog) {
            return ClassesRules::bulkArmsWrite(dialog.section(), dialog.code(), dialog.arms());
        });
    editors.add<EditClassDialog>(
        u"class.edit"_s, [](QWidget *host) { return new EditClassDialog(host); },
        [&api](EditClassDialog &dialog, const WriteEditors::Refused &refused) {
            const QJsonObject &sent = refused.payload;
            // The class id and the label are not read from the payload: the id comes from the
            // refused write's record id and the label from its snapshot. The dialog keeps both,
            // and the building step below reads them back from it.
            dialog.fill(refused.recordId, sentText(refused.snapshot, "label"_L1),
                        sentText(sent, "sectionId"_L1), sentText(sent, "code"_L1),
                        sentText(sent, "subclass"_L1),
                        sectionSent(sentText(sent, "sectionId"_L1), sentText(sent, "section"_L1)));
            offerSections(dialog, api);
        },
        [](const EditClassDialog &dialog, const WriteEditors::Refused &) {
            return ClassesRules::editClassWrite(dialog.classId(), dialog.section(), dialog.code(),
                                                dialog.subclass(), dialog.label());
        });
    editors.add<FormMasterDialog>(
        u"class.formMaster"_s, [](QWidget *host) { return new FormMasterDialog(host); },
        [&api](FormMasterDialog &dialog, const WriteEditors::Refused &refused) {
            const QJsonObject &sent = refused.payload;
            // Captured by value, because this runs again after the lists have been read, when the
            // references passed in may no longer be valid.
            const auto fill = [&dialog, sent, label = sentText(refused.snapshot, "label"_L1)] {
                dialog.fill(sentText(sent, "classId"_L1), label, sentText(sent, "teacherId"_L1),
                            sentText(sent, "sessionId"_L1), sentText(sent, "termId"_L1));
            };
            // Called twice: now, to show what was sent without waiting, and again once
            // setChoices() has replaced the lists, so that the sent teacher, session and term are
            // chosen among the new entries.
            fill();
            CorrectionChoices::offer(&dialog, api,
                                     { ClassesRules::teachersList(), AcademicPeriodRules::sessionsList(),
                                       AcademicPeriodRules::termsList() },
                                     [&dialog, fill](const QList<ListLoad> &loads) {
                                         // The positions follow the order of the request above:
                                         // teachers, sessions, terms. Reordering one without the
                                         // other would put records in the wrong box.
                                         dialog.setChoices(ClassesRules::teachersOnly(loads.at(0)),
                                                           loads.at(1).records, loads.at(2).records);
                                         fill();
                                     });
        },
        [](const FormMasterDialog &dialog, const WriteEditors::Refused &) {
            return ClassesRules::assignFormMasterWrite(dialog.classId(), dialog.teacherId(),
                                                       dialog.sessionId(), dialog.termId(), dialog.label(),
                                                       dialog.teacherName());
        });
}

} // namespace ClassesEditors

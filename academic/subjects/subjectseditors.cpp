/*
 * Reopens a subject, import or allocation form with the values of a refused write and turns the
 * corrected form into a new write. addTo registers, under each write's name, a function that fills
 * the form from the payload and one that builds the write from the form. The filling functions
 * take what they need out of the payload, then have CorrectionChoices::offer read the lists for
 * the choosers and finish in its callback. That callback holds the dialog by reference and any
 * parsed values by copy, so it does not need the payload any more.
 */
#include "academic/subjects/subjectseditors.h"

#include "academic/period/academicperiodrules.h"
#include "academic/subjects/allocationdialog.h"
#include "academic/subjects/curriculumimportdialog.h"
#include "academic/subjects/subjectdialog.h"
#include "academic/subjects/subjectsrules.h"
#include "kit/correctionchoices.h"
#include "kit/writeeditors.h"

using namespace Qt::StringLiterals;

namespace {

// The fields are set by position: name, code, section id, section name. A key that is missing or
// not a string becomes an empty string.
SubjectsRules::SubjectFields subjectSent(const QJsonObject &sent)
{
    return { sent.value("subjectName"_L1).toString(), sent.value("subjectCode"_L1).toString(),
             sent.value("sectionId"_L1).toString(), sent.value("section"_L1).toString() };
}

// The section sent is offered at once, so the form shows it before the school's sections are read.
void fillSubject(SubjectDialog &dialog, ApiClient &api, const QJsonObject &sent)
{
    const SubjectsRules::SubjectFields fields = subjectSent(sent);
    if (!fields.sectionId.isEmpty())
        dialog.setSections(
            { QJsonObject { { u"_id"_s, fields.sectionId }, { u"name"_s, fields.sectionName } } });
    // Comes after setSections, so that the section to select is already among the choices.
    dialog.fill(fields);
    CorrectionChoices::offer(&dialog, api, { AcademicPeriodRules::sectionsList() },
                             [&dialog](const QList<ListLoad> &loads) {
                                 // When the read failed the chooser is left alone, which keeps the
                                 // section offered above.
                                 if (loads.first().error.isEmpty())
                                     dialog.setSections(loads.first().records);
                             });
}

// Every chooser of the allocation form is a list read first; the choices sent are made once all are in.
void fillAllocation(AllocationDialog &dialog, ApiClient &api, const QJsonObject &sent)
{
    // The first three fields hold records, so each bare id is wrapped in an object with an `_id`.
    // Inserting an undefined value adds no key, so an id missing from the payload leaves that
    // record empty.
    const SubjectsRules::AllocationFields fields {
        QJsonObject { { u"_id"_s, sent.value("subjectId"_L1) } },
        QJsonObject { { u"_id"_s, sent.value("classId"_L1) } },
        QJsonObject { { u"_id"_s, sent.value("teacherId"_L1) } },
        sent.value("session"_L1).toString(),
        sent.value("term"_L1).toString(),
        {},
    };
    CorrectionChoices::offer(
        &dialog, api,
        { SubjectsRules::subjectsList(), SubjectsRules::classesList(), SubjectsRules::teachersList(),
          AcademicPeriodRules::sessionsList(), AcademicPeriodRules::termsList() },
        [&dialog, fields](const QList<ListLoad> &loads) {
            // The answers are taken by their position in the requests above: 0 subjects, 1
            // classes, 2 teachers, 3 sessions, 4 terms. Reordering the requests means changing
            // these indexes too.
            const ListLoad &teachers = loads.at(2);
            dialog.setSubjects(loads.at(0).records);
            dialog.setClasses(SubjectsRules::flattened(loads.at(1).records));
            dialog.setTeachers(teachers.offlineApproximate ? SubjectsRules::teachersAmong(teachers.records)
                                                           : teachers.records,
                               teachers.error);
            dialog.setPeriods(loads.at(3).records, loads.at(4).records);
            dialog.fill(fields);
        });
}

// The rows are planned against the school's sections as a workbook's are, so they are shown once
// the sections are in; a corrected import is usually a corrected workbook chosen in the form.
void fillImport(CurriculumImportDialog &dialog, ApiClient &api, const QJsonObject &sent)
{
    QList<SubjectsRules::ImportRow> rows;
    const QJsonArray subjects = sent.value("subjects"_L1).toArray();
    for (qsizetype index = 0; index < subjects.size(); ++index) {
        // An entry that is not an object becomes an empty one and still gives a row, so later
        // numbers stay in step: index 0 is row 2, index 2 is row 4.
        const QJsonObject subject = subjects.at(index).toObject();
        // Numbered as in a workbook, below its heading row.
        rows.append({ int(index) + 2, subject.value("subjectName"_L1).toString(),
                      subject.value("subjectCode"_L1).toString(), subject.value("section"_L1).toString() });
    }
    CorrectionChoices::offer(&dialog, api, { AcademicPeriodRules::sectionsList() },
                             [&dialog, rows](const QList<ListLoad> &loads) {
                                 dialog.setSections(loads.first().records);
                                 dialog.fill(rows);
                             });
}

} // namespace

namespace SubjectsEditors {

// The filling functions registered here keep a reference to api, so it must live as long as
// editors may call them.
void addTo(WriteEditors &editors, ApiClient &api)
{
    const auto makeSubject = [](QWidget *host) { return new SubjectDialog(host); };
    const auto fillSubjectSent = [&api](SubjectDialog &dialog, const WriteEditors::Refused &refused) {
        fillSubject(dialog, api, refused.payload);
    };
    editors.add<SubjectDialog>(u"subject.create"_s, makeSubject, fillSubjectSent,
                               [](const SubjectDialog &dialog, const WriteEditors::Refused &) {
                                   return SubjectsRules::createSubjectWrite(dialog.values());
                               });
    // The id comes from the refused write, because the form was filled with the subject's name,
    // code and section only.
    editors.add<SubjectDialog>(u"subject.update"_s, makeSubject, fillSubjectSent,
                               [](const SubjectDialog &dialog, const WriteEditors::Refused &refused) {
                                   return SubjectsRules::updateSubjectWrite(refused.recordId,
                                                                            dialog.values());
                               });
    editors.add<CurriculumImportDialog>(
        u"subject.import"_s,
        [&api](CurriculumImportDialog &dialog, const QJsonObject &sent) { fillImport(dialog, api, sent); },
        [](const CurriculumImportDialog &dialog) { return SubjectsRules::importWrite(dialog.plan().kept); });
    editors.add<AllocationDialog>(
        u"allocation.create"_s,
        [&api](AllocationDialog &dialog, const QJsonObject &sent) { fillAllocation(dialog, api, sent); },
        [](const AllocationDialog &dialog) { return SubjectsRules::allocationWrite(dialog.values()); });
}

} // namespace SubjectsEditors

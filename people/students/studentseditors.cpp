/*
 * Registers, for each kind of student write, how to make its form, how to fill it from a refused
 * write and how to build the corrected write from what the form then holds. Filling is mostly
 * asynchronous: the lists a form chooses from are read first or alongside, and callbacks put them
 * into the form. What was sent comes from the refused payload; the snapshot supplies what the
 * payload may lack, such as a class label. In the callbacks the lists go into the form before the
 * values that pick from them.
 */
#include "people/students/studentseditors.h"

#include "kit/correctionchoices.h"
#include "kit/writeeditors.h"
#include "people/students/allstudents.h"
#include "people/students/classmovedialog.h"
#include "people/students/studentformdialog.h"
#include "people/students/studentimportdialog.h"
#include "people/students/studentsrules.h"

using namespace Qt::StringLiterals;

namespace {

// A field that is missing or is not a string gives an empty string, so callers need no check of
// their own.
QString sentText(const QJsonObject &sent, QLatin1StringView field)
{
    return sent.value(field).toString();
}

// Keeps the order sent; a field that is missing or is not an array gives an empty list.
QStringList sentIds(const QJsonObject &sent, QLatin1StringView field)
{
    QStringList ids;
    for (const QJsonValue &id : sent.value(field).toArray())
        ids.append(id.toString());
    return ids;
}

// The class sent is offered at once under the label it was shown by, so the form shows it before
// the school's classes are read; the one chosen stays chosen when they come.
void fillStudent(StudentFormDialog &dialog, ApiClient &api, const WriteEditors::Refused &refused,
                 const std::function<void(const StudentsRules::Enrolment &)> &fill)
{
    StudentsRules::Enrolment values = StudentsRules::enrolmentSent(refused.payload);
    // The payload's number wins; the snapshot's stands in only when the payload has none, so the
    // form can still show which student it is about.
    if (values.registrationNumber.isEmpty())
        values.registrationNumber = sentText(refused.snapshot, "registrationNumber"_L1);
    if (!values.classId.isEmpty())
        dialog.setClasses({ QJsonObject { { u"_id"_s, values.classId },
                                          { u"code"_s, sentText(refused.snapshot, "classLabel"_L1) } } });
    fill(values);
    CorrectionChoices::offer(&dialog, api, { StudentsRules::classesList() },
                             [&dialog](const QList<ListLoad> &loads) {
                                 // When the read fails, the chooser keeps the single class offered
                                 // above instead of being emptied, and the class sent can still be
                                 // submitted.
                                 if (loads.first().error.isEmpty())
                                     dialog.setClasses(StudentsRules::flatClasses(loads.first().records));
                             });
}

// Whom a promotion or a graduation moves is chosen from the students of a class, among all the
// school's students: the form is filled once they, the classes and the sessions are in.
QCoro::Task<> fillClassMove(QPointer<ClassMoveDialog> dialog, ApiClient &api,
                            std::function<void(ClassMoveDialog &, const QJsonArray &students)> fill)
{
    // Set before the first wait, so the form already counts as loading while the students are
    // read, ahead of the classes and sessions.
    dialog->setProperty(CorrectionChoices::loadingProperty, true);
    auto reading = loadAllStudents(api);
    const AllStudents all = co_await reading;
    // The form may have been closed and destroyed during the read; the QPointer is then null and
    // there is nothing left to fill.
    if (!dialog)
        co_return;
    auto offering = CorrectionChoices::offer(
        QPointer<FormDialog>(dialog.data()), api,
        { StudentsRules::classesList(), StudentsRules::sessionsList() },
        [dialog, fill, students = all.students](const QList<ListLoad> &loads) {
            // The loads are taken by position, as requested above: 0 is the classes, 1 the
            // sessions. The lists go in before fill, which selects from them.
            dialog->setLists(students, StudentsRules::flatClasses(loads.at(0).records), loads.at(1).records);
            fill(*dialog, students);
        });
    co_await offering;
}

} // namespace

namespace StudentsEditors {

// The fillers keep a reference to api and run whenever a form is reopened, so the ApiClient must
// outlive the editors.
void addTo(WriteEditors &editors, ApiClient &api)
{
    const auto makeStudent = [](QWidget *host) { return new StudentFormDialog(host); };
    editors.add<StudentFormDialog>(
        u"student.create"_s, makeStudent,
        [&api](StudentFormDialog &dialog, const WriteEditors::Refused &refused) {
            fillStudent(dialog, api, refused,
                        [&dialog](const StudentsRules::Enrolment &values) { dialog.fillEnrolment(values); });
        },
        [](const StudentFormDialog &dialog, const WriteEditors::Refused &) {
            return StudentsRules::enrolWrite(dialog.values(), dialog.classes());
        });
    editors.add<StudentFormDialog>(
        u"student.update"_s, makeStudent,
        [&api](StudentFormDialog &dialog, const WriteEditors::Refused &refused) {
            fillStudent(dialog, api, refused,
                        [&dialog, id = refused.recordId](const StudentsRules::Enrolment &values) {
                            // The id comes from the refused write's record and is captured by
                            // value; the form holds it from here on as the student being edited.
                            dialog.fillEdit(id, values);
                        });
        },
        [](const StudentFormDialog &dialog, const WriteEditors::Refused &refused) {
            return StudentsRules::editWrite(refused.recordId, dialog.values(), dialog.classes());
        });
    editors.add<ClassMoveDialog>(
        u"student.promote"_s,
        [](QWidget *host) { return new ClassMoveDialog(ClassMoveDialog::Kind::Promotion, host); },
        [&api](ClassMoveDialog &dialog, const WriteEditors::Refused &refused) {
            // Copied, because the form is filled only after the lists are read, when the reference
            // to the refused write may no longer be valid.
            const QJsonObject sent = refused.payload;
            fillClassMove(&dialog, api, [sent](ClassMoveDialog &form, const QJsonArray &) {
                form.fill(sentText(sent, "fromClassId"_L1), sentText(sent, "toClassId"_L1),
                          sentText(sent, "sessionId"_L1), sentIds(sent, "excludedStudents"_L1));
            });
        },
        [](const ClassMoveDialog &dialog, const WriteEditors::Refused &) {
            return StudentsRules::promoteWrite(dialog.sessionId(), dialog.fromClassId(), dialog.toClassId(),
                                               dialog.excluded());
        });
    editors.add<ClassMoveDialog>(
        u"student.graduate"_s,
        [](QWidget *host) { return new ClassMoveDialog(ClassMoveDialog::Kind::Graduation, host); },
        [&api](ClassMoveDialog &dialog, const WriteEditors::Refused &refused) {
            // The class is taken from the snapshot, while the payload gives the students who were
            // to graduate.
            const QString classId = sentText(refused.snapshot, "classId"_L1);
            const QStringList taken = sentIds(refused.payload, "studentIds"_L1);
            fillClassMove(&dialog, api, [classId, taken](ClassMoveDialog &form, const QJsonArray &students) {
                // The form sets aside whom the write left out: the class's active students not sent.
                QStringList leftOut;
                // With A, B and C active in the class and A and C sent, B is set aside. The class
                // is compared as it stands now, so a student who joined it after the write was
                // made is set aside too.
                for (const QJsonValue &student : StudentsRules::activeInClass(students, classId)) {
                    if (!taken.contains(student[u"_id"_s].toString()))
                        leftOut.append(student[u"_id"_s].toString());
                }
                form.fill(classId, {}, {}, leftOut);
            });
        },
        [](const ClassMoveDialog &dialog, const WriteEditors::Refused &) {
            // The write names the students included, not those set aside, which is why the filler
            // above has to turn one list into the other.
            return StudentsRules::graduateWrite(dialog.fromClassId(), dialog.included());
        });
    // The rows are matched against the school's classes as a workbook's are, so they are shown once
    // the classes are in; a corrected import is usually a corrected workbook chosen in the form.
    editors.add<StudentImportDialog>(
        u"student.import"_s, [](QWidget *host) { return new StudentImportDialog(host); },
        [&api](StudentImportDialog &dialog, const WriteEditors::Refused &refused) {
            CorrectionChoices::offer(&dialog, api, { StudentsRules::classesList() },
                                     [&dialog, sent = refused.listPayload](const QList<ListLoad> &loads) {
                                         const QJsonArray classes
                                             = StudentsRules::flatClasses(loads.first().records);
                                         // The dialog gets the same classes the sent rows are
                                         // matched against, so a workbook chosen afterwards is
                                         // matched by them as well.
                                         dialog.setClasses(classes);
                                         dialog.fill(StudentsRules::sentImportRows(sent, classes));
                                     });
        },
        [](const StudentImportDialog &dialog, const WriteEditors::Refused &) {
            // rows() also holds the rows with a skip reason; importWrite is handed the list whole.
            return StudentsRules::importWrite(dialog.rows());
        });
}

} // namespace StudentsEditors

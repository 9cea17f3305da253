#pragma once

#include "core/apitypes.h"
#include "core/mutationqueue.h"
#include "core/writecatalog.h"
#include "kit/listload.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// What the classes screen shows and sends, as plain functions the tests call without widgets.
namespace ClassesRules {

// The lists the screen reads, with the parameters of the sync-down prefetch.
ListRequest classesList();
ListRequest formMasterHistory();
ListRequest teachersList();

// The arms of the grouped /class reply, group after group; anything but a group is skipped.
QJsonArray flattenGroups(const QJsonArray &groups);
// "JSS 1 Gold", or "JSS 1" for a class without arms.
QString classLabel(const QJsonObject &schoolClass);
// The section's name whether it came as a record or as a name; "General Section" without one.
QString sectionName(const QJsonValue &section);
// The id of the class's section: its record's id, else the id of the loaded section of that name.
QString sectionIdOf(const QJsonObject &schoolClass, const QJsonArray &sections);
// The present name parts joined by single blanks.
QString fullName(const QJsonValue &person);
// "firstName surname (email)" as the teacher chooser shows them.
QString teacherChoice(const QJsonObject &teacher);

// The current form master of each class id: the later of two current records wins.
QHash<QString, QString> formMasters(const QJsonArray &history);
// The classes with `formMaster` set from the history; when the history could not be read,
// from what the server sent, else "Unassigned".
QJsonArray withFormMasters(const QJsonArray &classes, const std::optional<QHash<QString, QString>> &masters);

// The section filter's "all sections" value.
inline const QString allSections = QStringLiteral("ALL");
// Whether a class passes the search text and the section filter, ignoring letter case.
bool matches(const QJsonObject &schoolClass, const QString &search, const QString &section);

// The teachers the chooser offers. A reply the offline cache gave for another query of the
// staff list can hold every kind of staff: only teachers are kept, so it answers exactly.
QJsonArray teachersOnly(const ListLoad &staff);

// The comma-separated arm names, trimmed, blanks dropped, repeats dropped ignoring letter case
// (the first spelling stays).
QStringList distinctArmNames(const QString &text);
QString bulkCountText(const QString &text);
QString deleteQuestion(const QJsonObject &schoolClass);

// The session the form-master form starts on: the active one, else the first; and the chosen
// session's terms, of which the active one, else the first, is preset.
QString preferredSessionId(const QJsonArray &sessions);
QJsonArray termsOfSession(const QJsonArray &terms, const QJsonArray &sessions, const QString &sessionId);
QString preferredTermId(const QJsonArray &terms);

// Form checks: the problem to show, or empty when the form may be sent.
QString classFormProblem(const QString &sectionId, const QString &code);
QString bulkFormProblem(const QString &sectionId, const QString &code, const QString &armNames);
QString formMasterProblem(const QString &teacherId, const QString &sessionId, const QString &termId);

struct Section
{
    QString id;
    QString name;
};
// Every write carries the section's id, and its name where the server reads a name.
WriteDescriptor createClassWrite(const QString &sectionId, const QString &code, const QString &subclass);
WriteDescriptor bulkArmsWrite(const Section &section, const QString &code, const QStringList &arms);
WriteDescriptor editClassWrite(const QString &classId, const Section &section, const QString &code,
                               const QString &subclass, const QString &label);
WriteDescriptor deleteClassWrite(const QString &classId, const QString &label);
WriteDescriptor assignFormMasterWrite(const QString &classId, const QString &teacherId,
                                      const QString &sessionId, const QString &termId, const QString &label,
                                      const QString &teacher);

inline const QString classesListName = QStringLiteral("classes");
QList<WriteKind> writeKinds();

} // namespace ClassesRules

/*
 * Turns the JSON records of classes, sections, staff, sessions and terms into labels, filtered
 * lists and form checks, and builds the writes that change classes. The functions keep no state
 * between calls. For the list, flattenGroups() gives single classes, withFormMasters() adds the
 * names found by formMasters(), and matches() then tests one class against the search and the
 * section. The write builders and writeKinds() are two halves of one contract: methods, paths and
 * field names appear in both, so a change in one needs the same change in the other.
 */
#include "academic/classes/classesrules.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace ClassesRules {

namespace {

// A missing field or one that is not a string reads as empty, as does one of blanks, so callers
// need no more than an isEmpty() test.
QString text(const QJsonObject &record, QLatin1StringView field)
{
    return record.value(field).toString().trimmed();
}

bool isActive(const QJsonValue &record)
{
    return record.toObject().value("status"_L1).toString() == "active"_L1;
}

// The id of the active record of a list, else of its first; empty for an empty list.
QString preferredId(const QJsonArray &records)
{
    // The first active record ends the search even when it has no "_id"; the result is then empty
    // and the later records are not tried.
    for (const QJsonValue &record : records) {
        if (isActive(record))
            return record.toObject().value("_id"_L1).toString();
    }
    return records.isEmpty() ? QString() : records.first().toObject().value("_id"_L1).toString();
}

// A term may carry its session as a record, whose own "session" field is the name, or as the bare
// name. Any other kind of value gives an empty string.
QString sessionNameOf(const QJsonValue &session)
{
    return session.isObject() ? session.toObject().value("session"_L1).toString() : session.toString();
}

} // namespace

ListRequest classesList()
{
    return { u"/class"_s, { { u"limit"_s, 200 } }, u"data"_s, u"Failed to load classes."_s };
}

ListRequest formMasterHistory()
{
    return { u"/teacherClass/history"_s, {}, u"data"_s, u"Failed to load form masters."_s };
}

// Asks for teachers alone, at most 300 of them. teachersOnly() relies on this filter when it
// passes an exact reply through unchecked.
ListRequest teachersList()
{
    return { u"/staff"_s,
             { { u"staffType"_s, u"teacher"_s }, { u"limit"_s, 300 } },
             u"staffMembers"_s,
             u"Failed to load teachers."_s };
}

// No type checks are needed: a value that is not an object, or a group without a "classes" array,
// converts to an empty container and adds nothing.
QJsonArray flattenGroups(const QJsonArray &groups)
{
    QJsonArray flat;
    for (const QJsonValue &group : groups) {
        for (const QJsonValue &schoolClass : group.toObject().value("classes"_L1).toArray())
            flat.append(schoolClass);
    }
    return flat;
}

QString classLabel(const QJsonObject &schoolClass)
{
    QString code = text(schoolClass, "code"_L1);
    // The name stands in for a blank code. Code "JSS 1" with subclass "Gold" gives "JSS 1 Gold";
    // without a code, name "Nursery" and no subclass give "Nursery".
    if (code.isEmpty())
        code = text(schoolClass, "name"_L1);
    const QString subclass = text(schoolClass, "subclass"_L1);
    return subclass.isEmpty() ? code : code + u' ' + subclass;
}

QString sectionName(const QJsonValue &section)
{
    const QString name
        = section.isObject() ? section.toObject().value("name"_L1).toString() : section.toString();
    // Trimming serves the test alone: a name of blanks becomes "General Section", but a real name
    // is returned with whatever blanks surround it.
    return name.trimmed().isEmpty() ? u"General Section"_s : name;
}

// The name comparison is exact, letter case included. Without a match the id is empty, and
// classFormProblem() then asks for a section before the form can be sent.
QString sectionIdOf(const QJsonObject &schoolClass, const QJsonArray &sections)
{
    const QJsonValue section = schoolClass.value("section"_L1);
    if (section.isObject())
        return section.toObject().value("_id"_L1).toString();
    for (const QJsonValue &loaded : sections) {
        if (loaded.toObject().value("name"_L1).toString() == section.toString())
            return loaded.toObject().value("_id"_L1).toString();
    }
    return {};
}

QString fullName(const QJsonValue &person)
{
    QStringList parts;
    for (const auto field : { "firstName"_L1, "otherName"_L1, "surname"_L1 }) {
        // Blank parts are left out before joining, so a first name "A" and surname "B" without an
        // other name give "A B" and not two blanks in between.
        const QString part = text(person.toObject(), field);
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u' ');
}

QString teacherChoice(const QJsonObject &teacher)
{
    QString choice = text(teacher, "firstName"_L1) + u' ' + text(teacher, "surname"_L1);
    const QString email = text(teacher, "email"_L1);
    if (!email.isEmpty())
        choice += u" ("_s + email + u')';
    // The blank between the names is added even when one is missing; trimming takes it off again,
    // so a lone surname "B" comes out as "B" and a record without any of the three fields as an
    // empty string.
    return choice.trimmed();
}

QHash<QString, QString> formMasters(const QJsonArray &history)
{
    QHash<QString, QString> masters;
    for (const QJsonValue &value : history) {
        const QJsonObject record = value.toObject();
        const QString classId = record.value("class"_L1).toObject().value("_id"_L1).toString();
        // Past assignments and records whose class is not an object with an id are passed over, so
        // a class without a current record has no entry in the map.
        if (!record.value("isCurrent"_L1).toBool() || classId.isEmpty())
            continue;
        // A current record whose teacher has no readable name still counts as an assignment; the
        // placeholder keeps withFormMasters() from showing that class as "Unassigned".
        const QString name = fullName(record.value("teacher"_L1));
        masters.insert(classId, name.isEmpty() ? u"Assigned Teacher"_s : name);
    }
    return masters;
}

QJsonArray withFormMasters(const QJsonArray &classes, const std::optional<QHash<QString, QString>> &masters)
{
    QJsonArray shown;
    for (const QJsonValue &value : classes) {
        QJsonObject schoolClass = value.toObject();
        QString master;
        // An empty map and no map differ. With a map, even an empty one, the history decides and a
        // class missing from it becomes "Unassigned", whatever the server sent; std::nullopt means
        // the history is unknown and the class's own field is used.
        if (masters)
            master = masters->value(schoolClass.value("_id"_L1).toString());
        else
            master = text(schoolClass, "formMaster"_L1);
        schoolClass.insert(u"formMaster"_s, master.isEmpty() ? u"Unassigned"_s : master);
        shown.append(schoolClass);
    }
    return shown;
}

bool matches(const QJsonObject &schoolClass, const QString &search, const QString &section)
{
    // The filter compares the shown name, so classes without a section are found under "General
    // Section".
    const QString shownSection = sectionName(schoolClass.value("section"_L1));
    if (section != allSections && shownSection.compare(section, Qt::CaseInsensitive) != 0)
        return false;
    if (search.isEmpty())
        return true;
    // One field has to hold the whole search text: "gold" finds the arm "Gold" by its subclass.
    // For classes that went through withFormMasters(), "unassigned" finds those without a form
    // master.
    for (const QString &field :
         { schoolClass.value("code"_L1).toString(), schoolClass.value("subclass"_L1).toString(), shownSection,
           schoolClass.value("formMaster"_L1).toString() }) {
        if (field.contains(search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QJsonArray teachersOnly(const ListLoad &staff)
{
    // An exact reply was already filtered by the server through teachersList(), so its records go
    // back untouched.
    if (!staff.offlineApproximate)
        return staff.records;
    QJsonArray teachers;
    for (const QJsonValue &member : staff.records) {
        if (member.toObject().value("staffType"_L1).toString().toLower() == "teacher"_L1)
            teachers.append(member);
    }
    return teachers;
}

QStringList distinctArmNames(const QString &text)
{
    QStringList names;
    QSet<QString> seen;
    for (const QString &part : text.split(u',')) {
        const QString name = part.trimmed();
        // Case folding decides what is a repeat, while the list keeps the text as typed. "Gold,
        // gold, ,Blue" gives "Gold" and "Blue", and bulkCountText() then says 2.
        if (name.isEmpty() || seen.contains(name.toCaseFolded()))
            continue;
        seen.insert(name.toCaseFolded());
        names.append(name);
    }
    return names;
}

QString bulkCountText(const QString &text)
{
    return u"Creates %1 distinct arms automatically"_s.arg(distinctArmNames(text).size());
}

QString deleteQuestion(const QJsonObject &schoolClass)
{
    return u"Delete class arm "_s + schoolClass.value("code"_L1).toString() + u" \""_s
        + schoolClass.value("subclass"_L1).toString() + u"\"? This cannot be undone."_s;
}

QString preferredSessionId(const QJsonArray &sessions)
{
    return preferredId(sessions);
}

QJsonArray termsOfSession(const QJsonArray &terms, const QJsonArray &sessions, const QString &sessionId)
{
    // Terms can name their session instead of holding its record, so the id is first translated
    // into a name. When the id is not among the sessions the name stays empty and a term can match
    // by id alone.
    QString name;
    for (const QJsonValue &session : sessions) {
        if (session.toObject().value("_id"_L1).toString() == sessionId)
            name = session.toObject().value("session"_L1).toString();
    }
    QJsonArray chosen;
    for (const QJsonValue &term : terms) {
        const QJsonValue session = term.toObject().value("session"_L1);
        const bool byId = session.isObject() && session.toObject().value("_id"_L1).toString() == sessionId;
        // The test for an empty name matters: without it, terms lacking a session would equal the
        // empty name and be offered for an unknown session.
        if (byId || (!name.isEmpty() && sessionNameOf(session) == name))
            chosen.append(term);
    }
    return chosen;
}

QString preferredTermId(const QJsonArray &terms)
{
    return preferredId(terms);
}

// The first problem found is the one returned, so the order of the tests is the order in which the
// user is asked to mend them.
QString classFormProblem(const QString &sectionId, const QString &code)
{
    if (sectionId.isEmpty())
        return u"Select a section."_s;
    if (code.trimmed().isEmpty())
        return u"Enter the class code, e.g. JSS 1."_s;
    return {};
}

// The level and the arms are checked before the section. A text such as ", ," counts as no arm,
// because the test uses the same list as bulkCountText().
QString bulkFormProblem(const QString &sectionId, const QString &code, const QString &armNames)
{
    if (code.trimmed().isEmpty())
        return u"Enter the class level, e.g. JSS 1."_s;
    if (distinctArmNames(armNames).isEmpty())
        return u"Enter at least one arm name."_s;
    if (sectionId.isEmpty())
        return u"Select a section."_s;
    return {};
}

QString formMasterProblem(const QString &teacherId, const QString &sessionId, const QString &termId)
{
    if (teacherId.isEmpty())
        return u"Select a teacher."_s;
    if (sessionId.isEmpty())
        return u"Select a session."_s;
    if (termId.isEmpty())
        return u"Select a term of the session."_s;
    return {};
}

WriteDescriptor createClassWrite(const QString &sectionId, const QString &code, const QString &subclass)
{
    QJsonObject body { { u"sectionId"_s, sectionId }, { u"code"_s, code.trimmed() } };
    // A class without arms is sent with no "subclass" key at all, unlike in editClassWrite(),
    // which sends an empty one.
    if (!subclass.trimmed().isEmpty())
        body.insert(u"subclass"_s, subclass.trimmed());
    return { u"classes"_s, u"CREATE"_s, "POST", u"/class"_s, body, std::nullopt, {} };
}

// Builds one class per arm, all with the same section and code. Blank or repeated arms are not
// dropped here; pass the result of distinctArmNames().
WriteDescriptor bulkArmsWrite(const Section &section, const QString &code, const QStringList &arms)
{
    QJsonArray classes;
    for (const QString &arm : arms) {
        classes.append(QJsonObject { { u"sectionId"_s, section.id },
                                     { u"section"_s, section.name },
                                     { u"code"_s, code.trimmed() },
                                     { u"subclass"_s, arm.trimmed() } });
    }
    return { u"classes"_s, u"CREATE"_s, "POST", u"/class/bulk"_s, QJsonObject { { u"classes"_s, classes } },
             std::nullopt, {} };
}

// An emptied arm name is sent as an empty string, so the body always has the same four fields. The
// label is the class's name before the edit, which writeKinds() needs for its "Change … to …" text
// since the body holds the new values.
WriteDescriptor editClassWrite(const QString &classId, const Section &section, const QString &code,
                               const QString &subclass, const QString &label)
{
    const QJsonObject body { { u"sectionId"_s, section.id },
                             { u"section"_s, section.name },
                             { u"code"_s, code.trimmed() },
                             { u"subclass"_s, subclass.trimmed() } };
    return { u"classes"_s,
             u"UPDATE"_s,
             "PUT",
             u"/class/"_s + classId,
             body,
             classId,
             QJsonObject { { u"label"_s, label } } };
}

WriteDescriptor deleteClassWrite(const QString &classId, const QString &label)
{
    return { u"classes"_s,
             u"DELETE"_s,
             "DELETE",
             u"/class/"_s + classId,
             QJsonValue::Undefined,
             classId,
             QJsonObject { { u"label"_s, label } } };
}

// The body holds ids alone. The label and the teacher's name go in the separate object for the
// words of "class.formMaster", and the class id sits in the body and not in the path.
WriteDescriptor assignFormMasterWrite(const QString &classId, const QString &teacherId,
                                      const QString &sessionId, const QString &termId, const QString &label,
                                      const QString &teacher)
{
    const QJsonObject body { { u"classId"_s, classId },
                             { u"teacherId"_s, teacherId },
                             { u"termId"_s, termId },
                             { u"sessionId"_s, sessionId } };
    return { u"classes"_s,
             u"UPDATE"_s,
             "POST",
             u"/teacherClass/assign"_s,
             body,
             std::nullopt,
             QJsonObject { { u"label"_s, label }, { u"teacher"_s, teacher } } };
}

QList<WriteKind> writeKinds()
{
    const auto value = [](const QJsonObject &values, const QString &field) {
        return values.value(field).toString().trimmed();
    };
    // The helpers are captured by value here and below, because the returned functions live on
    // after this call has ended.
    const auto arm = [value](const QJsonObject &values) {
        const QString subclass = value(values, u"subclass"_s);
        return subclass.isEmpty() ? value(values, u"code"_s) : value(values, u"code"_s) + u' ' + subclass;
    };
    // Keys are the field names of the write bodies. Both section keys carry the same label, since
    // they stand for one choice in the form.
    const QHash<QString, QString> armLabels { { u"sectionId"_s, u"Academic Section"_s },
                                              { u"section"_s, u"Academic Section"_s },
                                              { u"code"_s, u"Class Code"_s },
                                              { u"subclass"_s, u"Arm / Stream Name"_s } };
    return {
        { u"class.create"_s, "POST", u"/class"_s, classesListName, WaitingAction::Create,
          [arm](const QJsonObject &v) -> QString { return u"New class arm "_s + arm(v); },
          [arm](const QJsonObject &v) -> QString { return arm(v); }, armLabels },
        { u"class.bulk"_s, "POST", u"/class/bulk"_s, classesListName, WaitingAction::Create,
          [value](const QJsonObject &v) -> QString {
              const QJsonArray classes = v.value(u"classes"_s).toArray();
              QStringList arms;
              for (const QJsonValue &entry : classes)
                  arms.append(value(entry.toObject(), u"subclass"_s));
              // The code of the first entry speaks for all, as bulkArmsWrite() gives every arm the
              // same one: "New arms of JSS 1: Gold, Blue". An empty array yields empty words, not
              // an error, because at(0) is then undefined.
              return u"New arms of "_s + value(classes.at(0).toObject(), u"code"_s) + u": "_s
                  + arms.join(u", "_s);
          },
          nullptr, armLabels },
        { u"class.edit"_s, "PUT", u"/class/*"_s, classesListName, WaitingAction::Change,
          [arm, value](const QJsonObject &v) -> QString {
              // The label is the old name and arm(v) the new one, as in "Change JSS 1 Gold to JSS
              // 1 Blue".
              return u"Change "_s + value(v, u"label"_s) + u" to "_s + arm(v);
          },
          nullptr, armLabels },
        { u"class.delete"_s, "DELETE", u"/class/*"_s, classesListName, WaitingAction::Delete,
          [value](const QJsonObject &v) -> QString {
              return u"Delete class arm "_s + value(v, u"label"_s);
          } },
        { u"class.formMaster"_s,
          "POST",
          u"/teacherClass/assign"_s,
          classesListName,
          WaitingAction::Change,
          [value](const QJsonObject &v) -> QString {
              return value(v, u"teacher"_s) + u" as form master of "_s + value(v, u"label"_s);
          },
          nullptr,
          { { u"teacherId"_s, u"Designated Teacher"_s },
            { u"sessionId"_s, u"Session"_s },
            { u"termId"_s, u"Term"_s } } },
    };
}

} // namespace ClassesRules

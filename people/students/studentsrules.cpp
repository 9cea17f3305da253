/*
 * Turns the school's JSON records into what the student directory shows, and what the user enters
 * into the writes it sends. Replies become display text, filtered lists and export rows; form
 * values and spreadsheet records are checked and then packed into write descriptors, which are
 * built here but not sent. Bodies sent earlier can also be read back into form values or import
 * rows, so the builders and the readers must agree on field names. The functions keep no state
 * between calls and take the student and class lists as arguments. The write builders do not
 * validate, so the matching problem check has to come first.
 */
#include "people/students/studentsrules.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace StudentsRules {

namespace {

// Goes through QVariant so that a number in the record still reads as text: 1024 gives "1024",
// where QJsonValue::toString would give an empty string. A missing or null field gives an empty
// string.
QString textOf(const QJsonObject &record, const QString &field)
{
    return record.value(field).toVariant().toString().trimmed();
}

// A student's class arrives either as a whole record or as the bare id, and both forms give the id
// here. A student without a class gives an empty string, which activeInClass and classNamed refuse
// to match on.
QString classIdOf(const QJsonObject &student)
{
    const QJsonValue schoolClass = student.value("class"_L1);
    return schoolClass.isObject() ? schoolClass.toObject().value("_id"_L1).toString()
                                  : schoolClass.toString();
}

// Writes the key even when the value is blank, so the server receives an empty string. Use
// insertIfFilled where a blank must leave the key out of the body.
void insertTrimmed(QJsonObject &body, const QString &field, const QString &value)
{
    body.insert(field, value.trimmed());
}

void insertIfFilled(QJsonObject &body, const QString &field, const QString &value)
{
    if (!value.trimmed().isEmpty())
        body.insert(field, value.trimmed());
}

std::optional<QJsonObject> classNamed(const QJsonArray &classes, const QString &classId)
{
    for (const QJsonValue &schoolClass : classes) {
        // An empty id matches nothing; without this test it would match a class record that has no
        // "_id", since that also reads as an empty string.
        if (!classId.isEmpty() && schoolClass.toObject().value("_id"_L1).toString() == classId)
            return schoolClass.toObject();
    }
    return std::nullopt;
}

QString classLabelOf(const QJsonArray &classes, const QString &classId)
{
    const std::optional<QJsonObject> schoolClass = classNamed(classes, classId);
    return schoolClass ? classLabel(*schoolClass) : QString();
}

// Lower case without any blanks: "jss 1a" and "JSS1 A" are the same class.
QString normalised(const QString &text)
{
    return text.toLower().remove(QRegularExpression(u"\\s"_s));
}

// The first heading of the list that the row has a value under.
QString cellText(const SheetRecords::Record &record, std::initializer_list<QString> headings)
{
    // The presence of the heading decides, not the text under it: a cell that is present but holds
    // just blanks ends the search with an empty string, and later headings are not tried.
    for (const QString &heading : headings) {
        if (const auto cell = record.values.constFind(heading); cell != record.values.cend())
            return cell->trimmed();
    }
    return {};
}

} // namespace

ListRequest studentsList()
{
    return { u"/student"_s, { { u"limit"_s, pageLimit } }, u"students"_s, u"Failed to load students."_s };
}

ListRequest classesList()
{
    return { u"/class"_s, { { u"limit"_s, 200 } }, u"data"_s, u"Failed to load classes."_s };
}

ListRequest sessionsList()
{
    return { u"/session"_s, { { u"limit"_s, 100 } }, u"sessions"_s, u"Failed to load sessions."_s };
}

QJsonArray flatClasses(const QJsonArray &groups)
{
    QJsonArray classes;
    for (const QJsonValue &group : groups) {
        // An entry with a "classes" array is a group and is replaced by its members; one without
        // is taken as a class itself. So [{classes: [A, B]}, C] becomes A, B, C, a list that is
        // already flat comes through unchanged, and an empty group adds nothing.
        if (group.toObject().value("classes"_L1).isArray()) {
            for (const QJsonValue &schoolClass : group.toObject().value("classes"_L1).toArray())
                classes.append(schoolClass);
        } else {
            classes.append(group);
        }
    }
    return classes;
}

QString classLabel(const QJsonObject &schoolClass)
{
    // With code "JSS1" and no arm the label is "JSS1", without a trailing blank. classTyped
    // compares typed text against this label, so a change of format here also changes which
    // classes an import matches.
    const QString code = textOf(schoolClass, u"code"_s);
    const QString arm = textOf(schoolClass, u"subclass"_s);
    return arm.isEmpty() ? code : code + u' ' + arm;
}

QString fullName(const QJsonObject &student)
{
    QStringList parts;
    for (const QString &field : { u"firstName"_s, u"middleName"_s, u"lastName"_s }) {
        if (const QString part = textOf(student, field); !part.isEmpty())
            parts.append(part);
    }
    return parts.join(u' ');
}

QString listName(const QJsonObject &student)
{
    // The filter drops parts without a visible character, so a missing middle name leaves no stray
    // blank at the end of the given names.
    const QString given = QStringList { textOf(student, u"firstName"_s), textOf(student, u"middleName"_s) }
                              .filter(QRegularExpression(u"\\S"_s))
                              .join(u' ');
    return textOf(student, u"lastName"_s) + u", "_s + given;
}

QString initials(const QJsonObject &student)
{
    // left(1) of an empty name is empty, so a student with one name gets one letter and a student
    // with neither gets an empty string.
    return (textOf(student, u"firstName"_s).left(1) + textOf(student, u"lastName"_s).left(1)).toUpper();
}

QString classCell(const QJsonObject &student)
{
    // A class held as a bare id turns into an empty object here, so the cell reads "N/A" and the
    // raw id is not shown. An arm without a code reads "N/A" as well.
    const QJsonObject schoolClass = student.value("class"_L1).toObject();
    const QString code = textOf(schoolClass, u"code"_s);
    const QString arm = textOf(schoolClass, u"subclass"_s);
    if (code.isEmpty())
        return u"N/A"_s;
    return arm.isEmpty() ? code : code + u" • "_s + arm;
}

QString guardianName(const QJsonObject &student)
{
    const QString name = textOf(student.value("nextOfKin"_L1).toObject(), u"fullName"_s);
    return name.isEmpty() ? u"N/A"_s : name;
}

QString guardianPhone(const QJsonObject &student)
{
    return textOf(student.value("nextOfKin"_L1).toObject(), u"phoneNumber"_s);
}

bool isActive(const QJsonObject &student)
{
    // The comparison is exact: "Active", a missing status and any other word count as not active.
    // Promotion, graduation and toggledStatus all rest on this test.
    return student.value("status"_L1).toString() == "active"_L1;
}

Profile profile(const QJsonObject &student)
{
    const auto orNotAvailable = [](const QString &text) { return text.isEmpty() ? u"N/A"_s : text; };
    const QJsonObject schoolClass = student.value("class"_L1).toObject();
    const QString code = textOf(schoolClass, u"code"_s);
    const QString arm = textOf(schoolClass, u"subclass"_s);
    // The values fill Profile by position, so they must stay in the order of its fields. The
    // registration number is passed on as it is, empty when the record lacks it, while the other
    // fields fall back to "N/A". Giving both texts to one arg call keeps a percent sign in the
    // code from being read as a placeholder.
    return { textOf(student, u"registrationNumber"_s),
             orNotAvailable(textOf(student, u"status"_s)),
             code.isEmpty() ? u"N/A"_s : u"%1 (%2)"_s.arg(code, arm.isEmpty() ? u"General"_s : arm),
             orNotAvailable(textOf(student, u"gender"_s)),
             guardianName(student),
             orNotAvailable(guardianPhone(student)) };
}

QStringList searchTexts(const QJsonObject &student)
{
    return { fullName(student), textOf(student, u"registrationNumber"_s) };
}

bool matches(const QJsonObject &student, const Filter &filter)
{
    // Works out the search texts on each call, even when the search is empty. Callers that test
    // the same list repeatedly can keep the texts and use the other overload.
    return matches(student, searchTexts(student), filter);
}

bool matches(const QJsonObject &student, const QStringList &searchTexts, const Filter &filter)
{
    // "ALL" is the one value that switches this test off. An empty class id is a real condition
    // and keeps the students who have no class.
    if (filter.classId != "ALL"_L1 && classIdOf(student) != filter.classId)
        return false;
    // The record's gender is lowered but the filter's is not, so the filter has to hold "male" or
    // "female" in lower case, or "ALL" in capitals.
    if (filter.gender != "ALL"_L1 && student.value("gender"_L1).toString().toLower() != filter.gender)
        return false;
    // The search is one unbroken piece of text, not separate words: "ada obi" finds "Ada Obi" but
    // not "Ada Grace Obi". A search of blanks counts as no search and keeps the student.
    const QString search = filter.search.trimmed();
    return search.isEmpty()
        || std::any_of(searchTexts.begin(), searchTexts.end(),
                       [&search](const QString &text) { return text.contains(search, Qt::CaseInsensitive); });
}

QJsonArray filtered(const QJsonArray &students, const Filter &filter)
{
    QJsonArray kept;
    for (const QJsonValue &student : students) {
        if (matches(student.toObject(), filter))
            kept.append(student);
    }
    return kept;
}

QJsonArray activeInClass(const QJsonArray &students, const QString &classId)
{
    QJsonArray active;
    // No class chosen is no class, not the students the school has not placed yet.
    if (classId.isEmpty())
        return active;
    for (const QJsonValue &student : students) {
        if (isActive(student.toObject()) && classIdOf(student.toObject()) == classId)
            active.append(student);
    }
    return active;
}

QString promotionSourceLabel(const QJsonObject &schoolClass, const QJsonArray &students)
{
    // Goes through the whole student list to count, so labelling every class costs classes times
    // students. A class without an "_id" shows (0), because activeInClass returns nothing for an
    // empty id.
    return u"%1 (%2)"_s.arg(classLabel(schoolClass))
        .arg(activeInClass(students, schoolClass.value("_id"_L1).toString()).size());
}

int promotedCount(const QJsonArray &students, const QString &classId, const QSet<QString> &excluded)
{
    int count = 0;
    // Adds 1 for each active student whose id is not excluded. Excluded ids from other classes do
    // not lower the count: with 30 active students, two of them excluded and one excluded id from
    // elsewhere, the result is 28.
    for (const QJsonValue &student : activeInClass(students, classId))
        count += !excluded.contains(student.toObject().value("_id"_L1).toString());
    return count;
}

// Returns the message for the first rule that fails, in the order below, or an empty string when
// all pass. Middle name, guardian phone and gender are not checked, and blanks alone count as not
// filled in.
QString enrolmentProblem(const Enrolment &enrolment)
{
    if (enrolment.firstName.trimmed().isEmpty() || enrolment.lastName.trimmed().isEmpty())
        return u"Enter the student's first and last name."_s;
    if (enrolment.registrationNumber.trimmed().isEmpty())
        return u"Enter the registration number."_s;
    if (enrolment.classId.isEmpty())
        return u"Choose the class and arm."_s;
    if (enrolment.address.trimmed().isEmpty() || enrolment.city.trimmed().isEmpty()
        || enrolment.state.trimmed().isEmpty())
        return u"Enter the address, city and state."_s;
    if (enrolment.guardianName.trimmed().isEmpty() || enrolment.relationship.trimmed().isEmpty())
        return u"Enter the guardian's name and relationship."_s;
    // Asks for one @ with text before it, and after it a dot with text on both sides; whitespace
    // is refused throughout. It checks the shape and nothing more. Being static, the pattern is
    // built once and not on every check.
    static const QRegularExpression email(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    // Both e-mail addresses are optional, so a blank one passes. They are trimmed first, as
    // enrolWrite trims them, so the check sees the text that would be sent.
    for (const QString &address : { enrolment.email.trimmed(), enrolment.guardianEmail.trimmed() }) {
        if (!address.isEmpty() && !email.match(address).hasMatch())
            return u"%1 is not an e-mail address."_s.arg(address);
    }
    return {};
}

Enrolment enrolmentOf(const QJsonObject &student)
{
    // The guardian is a nested "nextOfKin" record on a stored student, while the bodies sent use
    // flat "nextOfKin..." keys, which is why enrolmentSent reads them differently. Address, city,
    // state and both e-mail addresses are not read here and stay empty; editWrite does not send
    // them either.
    const QJsonObject guardian = student.value("nextOfKin"_L1).toObject();
    const QString gender = student.value("gender"_L1).toString().toLower();
    Enrolment values;
    values.firstName = student.value("firstName"_L1).toString();
    values.lastName = student.value("lastName"_L1).toString();
    values.middleName = student.value("middleName"_L1).toString();
    values.gender = gender.isEmpty() ? u"male"_s : gender;
    values.registrationNumber = student.value("registrationNumber"_L1).toString();
    values.classId = classIdOf(student);
    values.guardianName = guardian.value("fullName"_L1).toString();
    values.guardianPhone = guardian.value("phoneNumber"_L1).toString();
    values.relationship = guardian.value("relationship"_L1).toString();
    return values;
}

Enrolment enrolmentSent(const QJsonObject &body)
{
    const auto sent = [&body](QLatin1StringView field) { return body.value(field).toString(); };
    const QString gender = sent("gender"_L1).toLower();
    // Filled by position, so the order must follow the fields of Enrolment. Keys the body lacks
    // become empty strings: an edit body carries no registration number, address or e-mail, and
    // the number has to come from what editWrite keeps beside the body. "class" is read as plain
    // text because both builders send the bare id.
    return { sent("firstName"_L1),
             sent("lastName"_L1),
             sent("middleName"_L1),
             gender.isEmpty() ? u"male"_s : gender,
             sent("registrationNumber"_L1),
             sent("class"_L1),
             sent("address"_L1),
             sent("city"_L1),
             sent("state"_L1),
             sent("nextOfKinFullname"_L1),
             sent("nextOfKinPhoneNumber"_L1),
             sent("nextOfKinRelationship"_L1),
             sent("email"_L1),
             sent("nextOfKinEmail"_L1) };
}

QString sectionIdOf(const QJsonArray &classes, const QString &classId)
{
    const std::optional<QJsonObject> schoolClass = classNamed(classes, classId);
    // A section held as a bare id, a missing section and an unknown class all give an empty
    // string, and the builders then leave "section" out of the body.
    const QJsonValue section = schoolClass ? schoolClass->value("section"_L1) : QJsonValue();
    return section.isObject() ? section.toObject().value("_id"_L1).toString() : QString();
}

// Expects values that enrolmentProblem has passed, since nothing is checked again here. The class
// list serves to look up the section and the label; the class id is sent even when the list does
// not hold it.
WriteDescriptor enrolWrite(const Enrolment &enrolment, const QJsonArray &classes)
{
    QJsonObject body;
    insertTrimmed(body, u"firstName"_s, enrolment.firstName);
    insertTrimmed(body, u"lastName"_s, enrolment.lastName);
    insertTrimmed(body, u"middleName"_s, enrolment.middleName);
    body.insert(u"gender"_s, enrolment.gender);
    // The registration number is also the portal login: a stray blank would break it.
    insertTrimmed(body, u"registrationNumber"_s, enrolment.registrationNumber);
    insertTrimmed(body, u"address"_s, enrolment.address);
    insertTrimmed(body, u"city"_s, enrolment.city);
    insertTrimmed(body, u"state"_s, enrolment.state);
    body.insert(u"class"_s, enrolment.classId);
    insertIfFilled(body, u"section"_s, sectionIdOf(classes, enrolment.classId));
    insertTrimmed(body, u"nextOfKinFullname"_s, enrolment.guardianName);
    insertTrimmed(body, u"nextOfKinPhoneNumber"_s, enrolment.guardianPhone);
    insertTrimmed(body, u"nextOfKinRelationship"_s, enrolment.relationship);
    // The e-mail addresses are left out when blank, while a blank middle name or guardian phone is
    // sent as an empty string.
    insertIfFilled(body, u"email"_s, enrolment.email);
    insertIfFilled(body, u"nextOfKinEmail"_s, enrolment.guardianEmail);
    // A new student has no id yet, hence nullopt where editWrite and statusWrite give the
    // student's id.
    return { u"students"_s,
             u"CREATE"_s,
             "POST",
             u"/student/create"_s,
             body,
             std::nullopt,
             QJsonObject { { u"classLabel"_s, classLabelOf(classes, enrolment.classId) } } };
}

WriteDescriptor editWrite(const QString &studentId, const Enrolment &changes, const QJsonArray &classes)
{
    QJsonObject body;
    insertTrimmed(body, u"firstName"_s, changes.firstName);
    insertTrimmed(body, u"lastName"_s, changes.lastName);
    // Sent even when blank, so a middle name emptied in the form reaches the server as an empty
    // string and is not silently missing from the edit.
    insertTrimmed(body, u"middleName"_s, changes.middleName);
    body.insert(u"gender"_s, changes.gender);
    // With no class chosen the key is left out, so the edit does not send an empty class for the
    // student.
    insertIfFilled(body, u"class"_s, changes.classId);
    insertIfFilled(body, u"section"_s, sectionIdOf(classes, changes.classId));
    insertTrimmed(body, u"nextOfKinFullname"_s, changes.guardianName);
    insertTrimmed(body, u"nextOfKinPhoneNumber"_s, changes.guardianPhone);
    insertTrimmed(body, u"nextOfKinRelationship"_s, changes.relationship);
    return { u"students"_s,
             u"UPDATE"_s,
             "PUT",
             u"/student/update/"_s + studentId,
             body,
             studentId,
             QJsonObject { { u"registrationNumber"_s, changes.registrationNumber.trimmed() },
                           { u"classLabel"_s, classLabelOf(classes, changes.classId) } } };
}

QString toggledStatus(const QJsonObject &student)
{
    return isActive(student) ? u"inactive"_s : u"active"_s;
}

// The wanted status is worked out from the record when the write is built and travels in the
// address, so a write that waits still asks for that status and does not flip whatever it finds.
// The same path serves both directions: an active student with id 42 gives
// /student/deactivate/42?status=inactive.
WriteDescriptor statusWrite(const QJsonObject &student)
{
    const QString id = student.value("_id"_L1).toString();
    return { u"students"_s,  u"UPDATE"_s,
             "PATCH",        u"/student/deactivate/%1?status=%2"_s.arg(id, toggledStatus(student)),
             QJsonObject {}, id };
}

WriteDescriptor promoteWrite(const QString &sessionId, const QString &fromClassId, const QString &toClassId,
                             const QStringList &excluded)
{
    // The server gets the two classes and the exceptions, not the ids of the students who move.
    // With nobody excluded the key still goes out, as an empty list.
    QJsonObject body { { u"fromClassId"_s, fromClassId },
                       { u"toClassId"_s, toClassId },
                       { u"excludedStudents"_s, QJsonArray::fromStringList(excluded) } };
    // The session is optional; when blank the key is left out.
    insertIfFilled(body, u"sessionId"_s, sessionId);
    return { u"students"_s, u"UPDATE"_s, "POST", u"/student/promote"_s, body };
}

WriteDescriptor graduateWrite(const QString &classId, const QStringList &studentIds)
{
    // Unlike promotion, this names each student who graduates. The class id is not part of the
    // body and stays in the extra values beside it.
    return { u"students"_s,
             u"UPDATE"_s,
             "POST",
             u"/student/graduate"_s,
             QJsonObject { { u"studentIds"_s, QJsonArray::fromStringList(studentIds) } },
             std::nullopt,
             QJsonObject { { u"classId"_s, classId } } };
}

QList<SignInDetails> signInDetails(const QJsonValue &reply, const QJsonObject &student)
{
    // The name and registration number passed here stand in for what the reply does not say. They
    // are read from flat keys, so a student record and an enrolment body both work as the source.
    return SignInDetails::fromReply(reply,
                                    textOf(student, u"firstName"_s) + u' ' + textOf(student, u"lastName"_s),
                                    textOf(student, u"registrationNumber"_s));
}

QList<QStringList> rosterRows(const QJsonArray &students)
{
    // The heading row is always there, so an empty list still gives one row. Cells are matched to
    // headings by position, so a new column has to be added at the same place in both lists.
    QList<QStringList> rows { { u"Registration Number"_s, u"Full Name"_s, u"Gender"_s, u"Class"_s, u"Arm"_s,
                                u"Section"_s, u"Status"_s, u"Guardian Name"_s, u"Guardian Phone"_s } };
    for (const QJsonValue &value : students) {
        const QJsonObject student = value.toObject();
        const QJsonObject schoolClass = student.value("class"_L1).toObject();
        // The section comes from the student's own record, not from the class. When it is missing
        // or a bare id, the column reads "General".
        const QString section = textOf(student.value("section"_L1).toObject(), u"name"_s);
        const QJsonObject guardian = student.value("nextOfKin"_L1).toObject();
        rows.append({ textOf(student, u"registrationNumber"_s), fullName(student),
                      student.value("gender"_L1).toString(), textOf(schoolClass, u"code"_s),
                      textOf(schoolClass, u"subclass"_s), section.isEmpty() ? u"General"_s : section,
                      student.value("status"_L1).toString(), textOf(guardian, u"fullName"_s),
                      textOf(guardian, u"phoneNumber"_s) });
    }
    return rows;
}

std::optional<QJsonObject> classTyped(const QString &typed, const QJsonArray &classes)
{
    const QString wanted = normalised(typed);
    if (wanted.isEmpty())
        return std::nullopt;
    // The first pass compares labels over the whole list and the second compares codes, so a full
    // label wins over a code wherever it stands. "jss1a" finds "JSS1 A" in the first pass. "JSS1"
    // finds a class without arms in the first pass if there is one, else the first class with that
    // code in the second.
    for (const bool byLabel : { true, false }) {
        for (const QJsonValue &value : classes) {
            const QJsonObject schoolClass = value.toObject();
            if (normalised(byLabel ? classLabel(schoolClass) : textOf(schoolClass, u"code"_s)) == wanted)
                return schoolClass;
        }
    }
    return std::nullopt;
}

ImportRow importRow(const SheetRecords::Record &record, const QJsonArray &classes)
{
    ImportRow row;
    row.sheetRow = record.rowNumber;
    // A reference into row, so everything inserted below lands in the row that is returned.
    QJsonObject &fields = row.fields;
    fields.insert(u"firstName"_s, cellText(record, { u"First Name"_s }));
    fields.insert(u"lastName"_s, cellText(record, { u"Last Name"_s }));
    fields.insert(u"middleName"_s, cellText(record, { u"Middle Name"_s }));
    const QString gender = cellText(record, { u"Gender"_s }).toLower();
    // A blank gender is sent as "male", the same default the enrolment form has.
    fields.insert(u"gender"_s, gender.isEmpty() ? u"male"_s : gender);
    fields.insert(u"registrationNumber"_s, cellText(record, { u"Registration Number"_s, u"Reg No"_s }));
    fields.insert(u"address"_s, cellText(record, { u"Address"_s }));
    fields.insert(u"city"_s, cellText(record, { u"City"_s }));
    fields.insert(u"state"_s, cellText(record, { u"State"_s }));
    const QString typedClass = cellText(record, { u"Class"_s, u"Class Code"_s });
    // Holds the typed text for now. A match below replaces it with the class's own code; without a
    // match it stays, and importProblem quotes it in its message.
    fields.insert(u"classCode"_s, typedClass);
    row.classLabel = typedClass;
    const std::optional<QJsonObject> match = classTyped(typedClass, classes);
    // For "jss1a" matched to JSS1 A, the row gets classLabel "JSS1 A", classCode "JSS1" and that
    // class's id. Without a match classMatched stays false and no classId is added, which
    // importProblem reports.
    if (match) {
        row.classMatched = true;
        row.classLabel = classLabel(*match);
        fields.insert(u"classCode"_s, textOf(*match, u"code"_s));
        // The arm the sheet named travels with the row, so the server places the student in it.
        fields.insert(u"classId"_s, match->value("_id"_L1).toString());
        const QJsonValue section = match->value("section"_L1);
        if (section.isObject())
            fields.insert(u"sectionName"_s, textOf(section.toObject(), u"name"_s));
    }
    insertIfFilled(fields, u"email"_s, cellText(record, { u"Email"_s, u"Student Email"_s }));
    insertIfFilled(fields, u"nextOfKinEmail"_s, cellText(record, { u"Guardian Email"_s }));
    fields.insert(u"nextOfKinFullname"_s, cellText(record, { u"Guardian Name"_s }));
    fields.insert(u"nextOfKinPhoneNumber"_s, cellText(record, { u"Guardian Phone"_s }));
    const QString relationship = cellText(record, { u"Relationship"_s });
    fields.insert(u"nextOfKinRelationship"_s, relationship.isEmpty() ? u"Parent"_s : relationship);

    // These three gaps leave a row out without stopping the import, while a missing address or
    // guardian name is reported by importProblem. The reasons are joined, as in "no first name,
    // registration number", and the row is still returned so that it can be shown.
    QStringList missing;
    if (textOf(fields, u"firstName"_s).isEmpty())
        missing.append(u"first name"_s);
    if (textOf(fields, u"lastName"_s).isEmpty())
        missing.append(u"last name"_s);
    if (textOf(fields, u"registrationNumber"_s).isEmpty())
        missing.append(u"registration number"_s);
    if (!missing.isEmpty())
        row.skipReason = u"no "_s + missing.join(u", "_s);
    return row;
}

QList<ImportRow> importRows(const QList<SheetRecords::Record> &records, const QJsonArray &classes)
{
    QList<ImportRow> rows;
    rows.reserve(records.size());
    for (const SheetRecords::Record &record : records)
        rows.append(importRow(record, classes));
    return rows;
}

int rowsToSend(const QList<ImportRow> &rows)
{
    // An empty skipReason is the one mark of a row to send; importProblem and importWrite use the
    // same test, so the three must change together.
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [](const ImportRow &row) { return row.skipReason.isEmpty(); }));
}

QString importProblem(const QList<ImportRow> &rows)
{
    // The pointers lead into rows, which is not changed here, so they stay valid until the
    // function returns.
    QList<const ImportRow *> incomplete;
    QList<const ImportRow *> unmatched;
    for (const ImportRow &row : rows) {
        // Rows left out of the import cannot hold it up: their gaps and unmatched classes are not
        // counted.
        if (!row.skipReason.isEmpty())
            continue;
        const QJsonObject &f = row.fields;
        if (textOf(f, u"address"_s).isEmpty() || textOf(f, u"city"_s).isEmpty()
            || textOf(f, u"state"_s).isEmpty() || textOf(f, u"nextOfKinFullname"_s).isEmpty())
            incomplete.append(&row);
        if (!row.classMatched)
            unmatched.append(&row);
    }
    // Missing details are reported before unmatched classes, and a row with both troubles is in
    // both lists. The number counts all such rows and the name is that of the first. One arg call
    // fills all the places, so a percent sign in a name from the sheet is not taken for a
    // placeholder.
    if (!incomplete.isEmpty()) {
        const QJsonObject &first = incomplete.first()->fields;
        return u"%1 row(s) are missing Address, City, State or Guardian Name (e.g. %2 %3)."_s.arg(
            QString::number(incomplete.size()), textOf(first, u"firstName"_s), textOf(first, u"lastName"_s));
    }
    if (!unmatched.isEmpty()) {
        const QString code = textOf(unmatched.first()->fields, u"classCode"_s);
        return u"%1 row(s) have a class that doesn't match any class in the school (e.g. \"%2\")."_s.arg(
            QString::number(unmatched.size()), code.isEmpty() ? u"blank"_s : code);
    }
    // Reached with no rows to send as well, because both lists are then empty; this also covers an
    // empty sheet.
    if (rowsToSend(rows) == 0)
        return u"No row has a first name, a last name and a registration number."_s;
    return {};
}

WriteDescriptor importWrite(const QList<ImportRow> &rows)
{
    QJsonArray list;
    // Filters on skipReason alone. Rows with an unmatched class or missing address would go into
    // the payload, so importProblem has to return empty before this is called.
    for (const ImportRow &row : rows) {
        if (row.skipReason.isEmpty())
            list.append(row.fields);
    }
    // The payload is a bare list, so the words of the waiting write come from the snapshot.
    return { u"students"_s,
             u"CREATE"_s,
             "POST",
             u"/student/bulk-create"_s,
             list,
             std::nullopt,
             QJsonObject { { u"rows"_s, list.size() } } };
}

QList<ImportRow> sentImportRows(const QJsonArray &sent, const QJsonArray &classes)
{
    QList<ImportRow> rows;
    for (qsizetype index = 0; index < sent.size(); ++index) {
        ImportRow row;
        // The first row below a heading in row 1 is row 2, so index 0 gives 2. Rows skipped in the
        // first import are not in the sent list, so these numbers can differ from those of the
        // original sheet.
        row.sheetRow = int(index) + 2;
        row.fields = sent.at(index).toObject();
        const std::optional<QJsonObject> schoolClass
            = classNamed(classes, row.fields.value("classId"_L1).toString());
        // A class that has since gone from the list leaves the row unmatched, with the code it was
        // sent with as its label, so importProblem reports it again. skipReason stays empty, and
        // so each of these rows counts as one to send.
        row.classMatched = schoolClass.has_value();
        row.classLabel = schoolClass ? classLabel(*schoolClass) : textOf(row.fields, u"classCode"_s);
        rows.append(row);
    }
    return rows;
}

// The methods and paths repeat those of the builders above, with * where the student's id stands,
// so a change to a builder's path has to be made here too.
QList<WriteKind> writeKinds()
{
    const auto named = [](const QJsonObject &v) -> QString {
        return fullName(v) + u" ("_s + textOf(v, u"registrationNumber"_s) + u')';
    };
    // The payload is the fallback for the student's name and number. A bulk import's payload is a
    // list, which gives an empty object here, so its details depend on the reply.
    const auto enrolled = [](const QJsonValue &reply, const QJsonValue &payload) {
        return signInDetails(reply, payload.toObject());
    };
    // Maps the field names of the enrolment body to words for the user; the keys must match those
    // enrolWrite inserts.
    const QHash<QString, QString> labels { { u"firstName"_s, u"First Name"_s },
                                           { u"lastName"_s, u"Last Name"_s },
                                           { u"registrationNumber"_s, u"Registration Number"_s },
                                           { u"class"_s, u"Class & Arm"_s } };
    WriteKind enrol { u"student.create"_s,
                      "POST",
                      u"/student/create"_s,
                      studentsListName,
                      WaitingAction::Create,
                      [named](const QJsonObject &v) -> QString { return u"Enrol "_s + named(v); },
                      named,
                      labels };
    enrol.signInDetails = enrolled;
    WriteKind import { u"student.import"_s,
                       "POST",
                       u"/student/bulk-create"_s,
                       studentsListName,
                       WaitingAction::Create,
                       [](const QJsonObject &v) -> QString {
                           // "rows" is the count importWrite keeps beside its list; the two names
                           // must stay the same.
                           return u"Admit %1 students from a spreadsheet"_s.arg(v.value("rows"_L1).toInt());
                       } };
    import.signInDetails = enrolled;
    import.timeoutMs = bulkTimeoutMs;
    return {
        enrol,
        import,
        { u"student.update"_s, "PUT", u"/student/update/*"_s, studentsListName, WaitingAction::Change,
          [](const QJsonObject &v) -> QString { return u"Update "_s + fullName(v); } },
        { u"student.status"_s, "PATCH", u"/student/deactivate/*"_s, studentsListName, WaitingAction::Change,
          [](const QJsonObject &) { return u"Change a student's status"_s; } },
        { u"student.promote"_s, "POST", u"/student/promote"_s, studentsListName, WaitingAction::Change,
          [](const QJsonObject &v) -> QString {
              // Counts the excluded students because the promotion body does not say how many
              // move.
              return u"Promote a class (%1 excluded)"_s.arg(v.value("excludedStudents"_L1).toArray().size());
          } },
        { u"student.graduate"_s, "POST", u"/student/graduate"_s, studentsListName, WaitingAction::Change,
          [](const QJsonObject &v) -> QString {
              return u"Graduate %1 student(s)"_s.arg(v.value("studentIds"_L1).toArray().size());
          } },
    };
}

} // namespace StudentsRules

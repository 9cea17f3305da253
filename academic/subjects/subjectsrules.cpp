/*
 * Holds the decisions and wording behind the curriculum lists as free functions that keep no state
 * of their own. One group builds the read requests, and another filters and words the JSON records
 * those reads return. Spreadsheet records pass through importRows, then planImport, and the rows
 * it keeps are what importWrite sends. The form checks return a message, or an empty string when
 * the input will do. The write functions build descriptors, and writeKinds describes the same
 * methods and paths, so a change to a path, body key or display word has to be made on both sides.
 */
#include "academic/subjects/subjectsrules.h"

#include "core/prefetchplan.h"

using namespace Qt::StringLiterals;

namespace SubjectsRules {

namespace {

// Stands in for a missing name, session or term. exportRows also compares against it, to tell a
// missing creator from a named one.
const QString dash = u"—"_s;

// An absent field, or one that is not a string, comes back empty, so callers need only one
// emptiness test.
QString text(const QJsonObject &record, QLatin1StringView field)
{
    return record.value(field).toString().trimmed();
}

} // namespace

ListRequest subjectsList()
{
    return { u"/subject"_s, { { u"limit"_s, 200 } }, u"data"_s, u"Failed to load curriculum data."_s };
}

ListRequest allocationsList()
{
    return { u"/subject-class/get"_s,
             { { u"limit"_s, 200 } },
             u"data"_s,
             u"Failed to load curriculum data."_s,
             true };
}

// Reads the same path as allocationsList, narrowed by the teacher parameter in the query.
ListRequest myAllocationsList(const QString &teacherId)
{
    return { u"/subject-class/get"_s,
             { { u"teacher"_s, teacherId }, { u"limit"_s, 200 } },
             u"data"_s,
             u"Failed to load your teaching subjects."_s,
             true };
}

ListRequest classesList()
{
    return { u"/class"_s, { { u"limit"_s, 200 } }, u"data"_s, u"Failed to load the classes."_s };
}

ListRequest teachersList()
{
    return { u"/staff"_s,
             { { u"staffType"_s, u"teacher"_s }, { u"limit"_s, 300 } },
             u"staffMembers"_s,
             u"Failed to load the school's teachers."_s };
}

QJsonArray flattened(const QJsonArray &groups)
{
    return PrefetchPlan::flattenClasses(groups);
}

QJsonArray allocationsOf(const QJsonArray &allocations, const QString &teacherId)
{
    QJsonArray own;
    for (const QJsonValue &allocation : allocations) {
        // The empty test matters: an allocation without a teacher object reads its id as an empty
        // string, so an empty teacherId would otherwise match every unassigned allocation.
        if (!teacherId.isEmpty() && allocation["teacher"_L1]["_id"_L1].toString() == teacherId)
            own.append(allocation);
    }
    return own;
}

QJsonArray teachersAmong(const QJsonArray &staff)
{
    QJsonArray teachers;
    for (const QJsonValue &member : staff) {
        // The staff type is compared without regard to case, the status exactly. A record with no
        // status counts as active here, while isActive treats the same gap as not active.
        if (member["staffType"_L1].toString().toLower() == "teacher"_L1
            && member["status"_L1].toString(u"active"_s) == "active"_L1)
            teachers.append(member);
    }
    return teachers;
}

QString staffName(const QJsonValue &staff)
{
    // Anything but an object, such as a bare id or null, has no name to read and shows as the
    // dash.
    if (!staff.isObject())
        return dash;
    // The outer trim removes the space that join leaves when one part is missing: an empty first
    // name with surname "Bell" joins to " Bell" and ends as "Bell".
    const QString name
        = QStringList { text(staff.toObject(), "firstName"_L1), text(staff.toObject(), "surname"_L1) }
              .join(u' ')
              .trimmed();
    return name.isEmpty() ? dash : name;
}

// With code "MTH" and name "Mathematics" this gives "Mathematics (MTH)". Both texts go into a
// single arg call, so a percent sign followed by a digit in the name is not taken for a
// placeholder.
QString subjectLabel(const QJsonObject &subject)
{
    const QString code = text(subject, "subjectCode"_L1);
    const QString name = text(subject, "subjectName"_L1);
    return code.isEmpty() ? name : u"%1 (%2)"_s.arg(name, code);
}

// Code "JS1" with subclass "A" gives "JS1 A"; without a subclass the code stands alone.
QString classLabel(const QJsonValue &schoolClass)
{
    const QJsonObject record = schoolClass.toObject();
    const QString code = text(record, "code"_L1);
    const QString arm = text(record, "subclass"_L1);
    return arm.isEmpty() ? code : code + u' ' + arm;
}

// Expects the section as an object with a name. A missing section, or one in another form, reads
// as the text for all sections.
QString sectionName(const QJsonObject &subject)
{
    const QString name = subject.value("section"_L1)["name"_L1].toString();
    return name.isEmpty() ? allSectionsText : name;
}

// Code "mth101" gives "MT". A text shorter than two characters is used whole.
QString subjectTile(const QJsonObject &subject)
{
    const QString code = text(subject, "subjectCode"_L1);
    return (code.isEmpty() ? text(subject, "subjectName"_L1) : code).left(2).toUpper();
}

QString statusText(const QJsonObject &subject)
{
    return subject.value("status"_L1).toString().toUpper();
}

// Exact match: a missing status or different capitals counts as not active. statusWrite relies on
// this to choose the direction of the switch.
bool isActive(const QJsonObject &record)
{
    return record.value("status"_L1).toString() == "active"_L1;
}

QString allocationStatus(const QJsonObject &allocation)
{
    return isActive(allocation) ? u"Portal Active"_s : allocation.value("status"_L1).toString();
}

// Each half falls back to the dash separately, so a known session with no term still shows the
// session.
QString sessionAndTerm(const QJsonObject &allocation)
{
    const QString session = allocation.value("session"_L1)["session"_L1].toString();
    const QString term = allocation.value("term"_L1)["term"_L1].toString();
    return (session.isEmpty() ? dash : session) + u" / "_s + (term.isEmpty() ? dash : term);
}

QString termLabel(const QJsonObject &term)
{
    return u"%1 term of %2"_s.arg(text(term, "term"_L1), term.value("session"_L1).toString());
}

// A blank search matches every subject. Otherwise the trimmed text may occur anywhere in the name,
// the code or the section's name, in any case.
bool matches(const QJsonObject &subject, const QString &search)
{
    const QString wanted = search.trimmed().toLower();
    if (wanted.isEmpty())
        return true;
    return subject.value("subjectName"_L1).toString().toLower().contains(wanted)
        || subject.value("subjectCode"_L1).toString().toLower().contains(wanted)
        || subject.value("section"_L1)["name"_L1].toString().toLower().contains(wanted);
}

QString paneLabel(Pane pane, qsizetype count)
{
    switch (pane) {
    case Pane::Directory:
        return u"Curriculum Directory (%1)"_s.arg(count);
    case Pane::Allocations:
        return u"Teacher Allocations (%1)"_s.arg(count);
    case Pane::Mine:
        return u"My Teaching Subjects (%1)"_s.arg(count);
    }
    // Reached only by a value outside the three panes. With no default case, a compiler can warn
    // when a pane is added but not labelled.
    return {};
}

QString scoreSheetTab()
{
    return u"results"_s;
}

// Subject "Mathematics" titles the tab "Mathematics Sheet", and a missing name gives "Score
// Sheet". The allocation's own id, not the subject's, goes along as subjectClassId.
OpenTabOptions scoreSheetOptions(const QJsonObject &allocation)
{
    const QString subject = allocation.value("subject"_L1)["subjectName"_L1].toString();
    return { (subject.isEmpty() ? u"Score"_s : subject) + u" Sheet"_s,
             QJsonObject { { u"subjectClassId"_s, allocation.value("_id"_L1).toString() } } };
}

// The first row holds the headings. The name, code and section headings are ones importRows looks
// for, and planImport accepts the all-sections text, so exported rows can be read back; status and
// creator are ignored there.
QList<QStringList> exportRows(const QJsonArray &subjects)
{
    QList<QStringList> rows { { u"Subject Name"_s, u"Subject Code"_s, u"Section"_s, u"Status"_s,
                                u"Created By"_s } };
    for (const QJsonValue &value : subjects) {
        const QJsonObject subject = value.toObject();
        const QString creator = staffName(subject.value("createdBy"_L1));
        rows.append({ subject.value("subjectName"_L1).toString(), subject.value("subjectCode"_L1).toString(),
                      sectionName(subject), subject.value("status"_L1).toString(),
                      creator == dash ? QString() : creator });
    }
    return rows;
}

QList<ImportRow> importRows(const QList<SheetRecords::Record> &records, const QString &firstSection)
{
    // The first key present wins even if its value is blank: a blank "Subject Name" does not fall
    // through to "Name".
    const auto firstOf = [](const SheetRecords::Record &record, std::initializer_list<QString> keys) {
        for (const QString &key : keys) {
            if (record.values.contains(key))
                return record.values.value(key).trimmed();
        }
        return QString();
    };
    QList<ImportRow> rows;
    for (const SheetRecords::Record &record : records) {
        // firstSection fills in only when the record has no "Section" key at all. A blank value
        // under that key stays blank, and planImport then leaves the row out.
        const bool hasSection = record.values.contains(u"Section"_s);
        rows.append({ record.rowNumber, firstOf(record, { u"Subject Name"_s, u"Name"_s }),
                      firstOf(record, { u"Subject Code"_s, u"Code"_s }),
                      hasSection ? record.values.value(u"Section"_s).trimmed() : firstSection });
    }
    return rows;
}

// Every row ends up in exactly one of kept and leftOut, in sheet order. Rows are not compared with
// each other, so two with the same name are both kept.
ImportPlan planImport(const QList<ImportRow> &rows, const QStringList &sectionNames)
{
    ImportPlan plan;
    for (const ImportRow &row : rows) {
        if (row.name.isEmpty()) {
            plan.leftOut.append(u"Row %1: no subject name"_s.arg(row.rowNumber));
            continue;
        }
        // Must come before the lookup, since this text need not be among sectionNames. In a kept
        // row an empty section means all sections; in an incoming row it means the section is
        // missing.
        if (row.section.compare(allSectionsText, Qt::CaseInsensitive) == 0) {
            plan.kept.append({ row.rowNumber, row.name, row.code, QString() });
            continue;
        }
        const auto known
            = std::find_if(sectionNames.cbegin(), sectionNames.cend(), [&row](const QString &name) {
                  return name.compare(row.section, Qt::CaseInsensitive) == 0;
              });
        if (row.section.isEmpty() || known == sectionNames.cend()) {
            // The row number is filled in first and the sheet's own text last, so a "%1" inside a
            // section name is not replaced.
            plan.leftOut.append(row.section.isEmpty()
                                    ? u"Row %1: no section"_s.arg(row.rowNumber)
                                    : u"Row %1: no section named %2"_s.arg(row.rowNumber).arg(row.section));
            continue;
        }
        // Keeps the school's spelling rather than the sheet's: "junior" matched against "Junior"
        // is kept as "Junior". The end test above makes this dereference valid.
        plan.kept.append({ row.rowNumber, row.name, row.code, *known });
    }
    return plan;
}

QString subjectFormProblem(const QString &name)
{
    return name.trimmed().isEmpty() ? u"Enter the subject title."_s : QString();
}

// Reports only the first gap, in the order subject, class, teacher, then period. An empty result
// means the form is complete.
QString allocationFormProblem(const QString &subjectId, const QString &classId, const QString &teacherId,
                              const QString &session, const QString &term)
{
    if (subjectId.isEmpty())
        return u"Select the subject."_s;
    if (classId.isEmpty())
        return u"Select the class arm."_s;
    if (teacherId.isEmpty())
        return u"Select the teacher."_s;
    if (session.isEmpty() || term.isEmpty())
        return u"Select the session and the term."_s;
    return {};
}

QJsonArray termsOf(const QJsonArray &terms, const QString &sessionName)
{
    QJsonArray own;
    for (const QJsonValue &term : terms) {
        const QJsonValue session = term["session"_L1];
        // A term may carry its session as an object or as the plain name, and both are reduced to
        // the name before comparing.
        const QString name = session.isObject() ? session["session"_L1].toString() : session.toString();
        if (!sessionName.isEmpty() && name == sessionName)
            own.append(term);
    }
    return own;
}

// Picks the first active term of the session, else its first term in list order, else an empty
// string. With terms A (inactive) and B (active) it returns B's id.
QString preferredTerm(const QJsonArray &terms, const QString &sessionName)
{
    const QJsonArray own = termsOf(terms, sessionName);
    for (const QJsonValue &term : own) {
        if (isActive(term.toObject()))
            return term["_id"_L1].toString();
    }
    return own.isEmpty() ? QString() : own.first()["_id"_L1].toString();
}

namespace {

// Shared by create and update. The trim comes before the emptiness test, so a code of spaces is
// left out instead of being sent blank.
QJsonObject subjectBody(const SubjectFields &fields)
{
    QJsonObject body { { u"subjectName"_s, fields.name.trimmed() } };
    if (!fields.code.trimmed().isEmpty())
        body.insert(u"subjectCode"_s, fields.code.trimmed());
    // Every section: neither is sent, and the subject stays one of every section.
    if (!fields.sectionId.isEmpty()) {
        body.insert(u"section"_s, fields.sectionName);
        body.insert(u"sectionId"_s, fields.sectionId);
    }
    return body;
}

} // namespace

WriteDescriptor createSubjectWrite(const SubjectFields &fields)
{
    return { u"general"_s, u"CREATE"_s, "POST", u"/subject"_s, subjectBody(fields), std::nullopt, {} };
}

// The id appears twice: in the path for the request and again as the descriptor's own id, which
// createSubjectWrite leaves unset because a new subject has none yet.
WriteDescriptor updateSubjectWrite(const QString &subjectId, const SubjectFields &fields)
{
    return { u"general"_s,        u"UPDATE"_s, "PUT", u"/subject/update/"_s + subjectId,
             subjectBody(fields), subjectId,   {} };
}

// The path says "deactivate" in both directions; the status parameter carries the target. An
// active subject is sent "inactive", and one with any other status, or none, is sent "active".
// There is no body, so the name and target status travel in the last object, under the keys the
// subject.status wording reads.
WriteDescriptor statusWrite(const QJsonObject &subject)
{
    const QString id = subject.value("_id"_L1).toString();
    const QString status = isActive(subject) ? u"inactive"_s : u"active"_s;
    return { u"general"_s,
             u"UPDATE"_s,
             "PATCH",
             u"/subject/%1/deactivate?status=%2"_s.arg(id, status),
             QJsonValue::Undefined,
             id,
             QJsonObject { { u"name"_s, subject.value("subjectName"_L1).toString() },
                           { u"status"_s, status } } };
}

// Meant for rows planImport has kept. The section goes by name alone, and the key is omitted when
// the row is for all sections.
WriteDescriptor importWrite(const QList<ImportRow> &rows)
{
    QJsonArray subjects;
    for (const ImportRow &row : rows) {
        QJsonObject subject { { u"subjectName"_s, row.name } };
        if (!row.code.isEmpty())
            subject.insert(u"subjectCode"_s, row.code);
        if (!row.section.isEmpty())
            subject.insert(u"section"_s, row.section);
        subjects.append(subject);
    }
    return {
        u"general"_s, u"CREATE"_s, "POST", u"/subject/bulk"_s, QJsonObject { { u"subjects"_s, subjects } },
        std::nullopt, {}
    };
}

WriteDescriptor allocationWrite(const AllocationFields &fields)
{
    // Ids and names are copied as they stand, and a field missing from its record drops its key
    // from the body. The email goes through toString, so its key is always there, if only with an
    // empty string.
    const QJsonObject body { { u"classId"_s, fields.schoolClass.value("_id"_L1) },
                             { u"classCode"_s, fields.schoolClass.value("code"_L1) },
                             { u"subjectId"_s, fields.subject.value("_id"_L1) },
                             { u"subjectName"_s, fields.subject.value("subjectName"_L1) },
                             { u"teacherId"_s, fields.teacher.value("_id"_L1) },
                             { u"teacherEmail"_s, fields.teacher.value("email"_L1).toString().trimmed() },
                             { u"session"_s, fields.sessionId },
                             { u"term"_s, fields.termId } };
    // Display text for the waiting entry, kept apart from the request body. These keys must match
    // those read by the allocation.create wording in writeKinds.
    const QJsonObject words { { u"classLabel"_s, classLabel(fields.schoolClass) },
                              { u"teacherName"_s, staffName(fields.teacher) },
                              { u"periodName"_s, fields.periodName } };
    return { u"general"_s, u"CREATE"_s, "POST", u"/subject-class/create"_s, body, std::nullopt, words };
}

// Each entry ties a method and path pattern to a list and to the wording for a waiting write. The
// star stands where the write functions put a subject's id.
QList<WriteKind> writeKinds()
{
    // The wordings capture this helper by copy because they are returned in the list and outlive
    // this call.
    const auto value = [](const QJsonObject &values, const QString &field) {
        return values.value(field).toString().trimmed();
    };
    const QHash<QString, QString> subjectLabels { { u"subjectName"_s, u"Subject Title"_s },
                                                  { u"subjectCode"_s, u"Subject Code"_s },
                                                  { u"section"_s, u"Academic Section"_s } };
    return {
        { u"subject.create"_s, "POST", u"/subject"_s, subjectsListName, WaitingAction::Create,
          [value](const QJsonObject &v) -> QString { return u"New subject "_s + value(v, u"subjectName"_s); },
          [value](const QJsonObject &v) -> QString { return value(v, u"subjectName"_s); }, subjectLabels },
        { u"subject.update"_s, "PUT", u"/subject/update/*"_s, subjectsListName, WaitingAction::Change,
          [value](const QJsonObject &v) -> QString {
              return u"Edit subject "_s + value(v, u"subjectName"_s);
          },
          nullptr, subjectLabels },
        { u"subject.status"_s, "PATCH", u"/subject/*/deactivate"_s, subjectsListName, WaitingAction::Change,
          [value](const QJsonObject &v) -> QString {
              // The status here is the target that statusWrite chose, not the present one, so
              // "active" reads as "Activate".
              return (value(v, u"status"_s) == "active"_L1 ? u"Activate "_s : u"Deactivate "_s)
                  + value(v, u"name"_s);
          } },
        { u"subject.import"_s, "POST", u"/subject/bulk"_s, subjectsListName, WaitingAction::Create,
          [](const QJsonObject &v) -> QString {
              return u"Import %1 subjects"_s.arg(v.value("subjects"_L1).toArray().size());
          } },
        { u"allocation.create"_s, "POST", u"/subject-class/create"_s, allocationsListName,
          WaitingAction::Create,
          [value](const QJsonObject &v) -> QString {
              return u"%1 for %2, taught by %3 (%4)"_s.arg(
                  value(v, u"subjectName"_s), value(v, u"classLabel"_s), value(v, u"teacherName"_s),
                  value(v, u"periodName"_s));
          } },
    };
}

} // namespace SubjectsRules

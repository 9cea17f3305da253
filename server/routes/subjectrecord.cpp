/*
 * Turns one row of the subjects table into JSON, reading cells by position, so Columns and the
 * indexes in fromRow must change together.
 */
#include "routes/subjectrecord.h"

#include "routes/recordlookup.h"
#include "storage/statement.h"

using namespace Qt::Literals::StringLiterals;

const char *const SubjectRecord::Columns = "id, name, code, section_id, status, created_by, created_at";

QJsonObject SubjectRecord::fromRow(const Statement &row, RecordLookup &lookup)
{
    QJsonObject subject { { u"_id"_s, row.text(0) },
                          { u"subjectName"_s, row.text(1) },
                          { u"status"_s, row.text(4) },
                          { u"createdBy"_s, lookup.staff(row.text(5)) },
                          { u"createdAt"_s, row.text(6) } };
    // A NULL code or section leaves its key out of the object altogether.
    if (!row.isNull(2))
        subject.insert(u"subjectCode"_s, row.text(2));
    if (!row.isNull(3))
        subject.insert(u"section"_s, lookup.section(row.text(3)));
    return subject;
}

/*
 * Loads small referenced records as JSON and remembers each one by id. The public lookups hand
 * their own memo and load function to remembered, which runs a query only on the first request for
 * an id. A class pulls in its section through the public lookup, so classes of one section share a
 * single read. An object sees no change made to a record after its first read, so it should live
 * no longer than one request.
 */
#include "routes/recordlookup.h"

#include "storage/database.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

// The database is kept by reference and must outlive this object.
RecordLookup::RecordLookup(Database &database, QString schoolId)
    : m_database(database)
    , m_schoolId(std::move(schoolId))
{ }

// The memos are separate for each kind of record, so equal ids of different kinds cannot be
// confused.
QJsonValue RecordLookup::remembered(Memo &memo, const QString &id, Loader load)
{
    if (id.isEmpty())
        return {};
    const auto found = memo.constFind(id);
    if (found != memo.constEnd())
        return *found;
    // Loading a class calls remembered again, but for the section memo, so the memo in use here is
    // not altered while the load runs.
    const QJsonValue record = (this->*load)(id);
    memo.insert(id, record);
    return record;
}

QJsonValue RecordLookup::session(const QString &id)
{
    return remembered(m_sessions, id, &RecordLookup::loadSession);
}

QJsonValue RecordLookup::term(const QString &id)
{
    return remembered(m_terms, id, &RecordLookup::loadTerm);
}

QJsonValue RecordLookup::section(const QString &id)
{
    return remembered(m_sections, id, &RecordLookup::loadSection);
}

QJsonValue RecordLookup::schoolClass(const QString &id)
{
    return remembered(m_classes, id, &RecordLookup::loadClass);
}

QJsonValue RecordLookup::staff(const QString &id)
{
    return remembered(m_staff, id, &RecordLookup::loadStaff);
}

// Code "JSS1" with subclass "A" gives "JSS1 A". A missing subclass reads as empty text and leaves
// the code alone, without a trailing blank.
QString RecordLookup::classLabel(const QJsonObject &schoolClass)
{
    const QString subclass = schoolClass.value(u"subclass"_s).toString();
    const QString code = schoolClass.value(u"code"_s).toString();
    return subclass.isEmpty() ? code : code + u' ' + subclass;
}

QString RecordLookup::fullName(const QJsonObject &person)
{
    // One field list covers both students (first, middle, last) and staff (first, other, surname);
    // names a record lacks read as empty and are skipped. The order of the list is the order in
    // the name.
    QStringList parts;
    for (const QString &field :
         { u"firstName"_s, u"middleName"_s, u"otherName"_s, u"lastName"_s, u"surname"_s }) {
        const QString part = person.value(field).toString().trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u' ');
}

// Every load is bound to the request's school as well as the id, so an id of another
// school reads as unknown.
QJsonValue RecordLookup::loadSession(const QString &id)
{
    Statement row
        = m_database.query("SELECT name FROM sessions WHERE id = ? AND school_id = ?", { id, m_schoolId });
    if (!row.next())
        return {};
    return QJsonObject { { u"_id"_s, id }, { u"session"_s, row.text(0) } };
}

QJsonValue RecordLookup::loadTerm(const QString &id)
{
    // The inner join makes a term whose session row is gone read as unknown.
    Statement row
        = m_database.query("SELECT t.term, s.name FROM terms t JOIN sessions s ON s.id = t.session_id "
                           "WHERE t.id = ? AND t.school_id = ?",
                           { id, m_schoolId });
    if (!row.next())
        return {};
    return QJsonObject { { u"_id"_s, id }, { u"term"_s, row.text(0) }, { u"session"_s, row.text(1) } };
}

QJsonValue RecordLookup::loadSection(const QString &id)
{
    Statement row
        = m_database.query("SELECT name FROM sections WHERE id = ? AND school_id = ?", { id, m_schoolId });
    if (!row.next())
        return {};
    return QJsonObject { { u"_id"_s, id }, { u"name"_s, row.text(0) } };
}

QJsonValue RecordLookup::loadClass(const QString &id)
{
    Statement row = m_database.query(
        "SELECT code, subclass, section_id FROM classes WHERE id = ? AND school_id = ?", { id, m_schoolId });
    if (!row.next())
        return {};
    QJsonObject schoolClass { { u"_id"_s, id }, { u"code"_s, row.text(0) } };
    // The key is left out for a class without a subclass, so readers must expect it to be absent.
    if (!row.isNull(1))
        schoolClass.insert(u"subclass"_s, row.text(1));
    // Going through section rather than loadSection uses the memo; an unknown section is embedded
    // as null.
    schoolClass.insert(u"section"_s, section(row.text(2)));
    return schoolClass;
}

QJsonValue RecordLookup::loadStaff(const QString &id)
{
    Statement row = m_database.query("SELECT first_name, other_name, surname, email, staff_type "
                                     "FROM staff WHERE id = ? AND school_id = ?",
                                     { id, m_schoolId });
    if (!row.next())
        return {};
    return QJsonObject { { u"_id"_s, id },
                         { u"firstName"_s, row.text(0) },
                         { u"otherName"_s, row.text(1) },
                         { u"surname"_s, row.text(2) },
                         { u"email"_s, row.text(3) },
                         { u"staffType"_s, row.text(4) } };
}

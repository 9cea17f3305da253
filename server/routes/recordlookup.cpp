#include "routes/recordlookup.h"

#include "storage/database.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

RecordLookup::RecordLookup(Database &database, QString schoolId)
    : m_database(database)
    , m_schoolId(std::move(schoolId))
{ }

QJsonValue RecordLookup::find(const Table &table, const QString &id)
{
    const auto found = table.constFind(id);
    return found == table.constEnd() ? QJsonValue() : QJsonValue(*found);
}

QJsonValue RecordLookup::session(const QString &id)
{
    return find(sessions(), id);
}

QJsonValue RecordLookup::term(const QString &id)
{
    return find(terms(), id);
}

QJsonValue RecordLookup::section(const QString &id)
{
    return find(sections(), id);
}

QJsonValue RecordLookup::schoolClass(const QString &id)
{
    return find(classes(), id);
}

QJsonValue RecordLookup::staff(const QString &id)
{
    return find(staffMembers(), id);
}

QString RecordLookup::classLabel(const QJsonObject &schoolClass)
{
    const QString subclass = schoolClass.value(u"subclass"_s).toString();
    const QString code = schoolClass.value(u"code"_s).toString();
    return subclass.isEmpty() ? code : code + u' ' + subclass;
}

QString RecordLookup::fullName(const QJsonObject &person)
{
    QStringList parts;
    for (const QString &field :
         { u"firstName"_s, u"middleName"_s, u"otherName"_s, u"lastName"_s, u"surname"_s }) {
        const QString part = person.value(field).toString().trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u' ');
}

const RecordLookup::Table &RecordLookup::sessions()
{
    if (!m_sessions) {
        m_sessions.emplace();
        Statement row = m_database.query("SELECT id, name FROM sessions WHERE school_id = ?", { m_schoolId });
        while (row.next())
            m_sessions->insert(row.text(0), { { u"_id"_s, row.text(0) }, { u"session"_s, row.text(1) } });
    }
    return *m_sessions;
}

const RecordLookup::Table &RecordLookup::terms()
{
    if (!m_terms) {
        m_terms.emplace();
        Statement row = m_database.query(
            "SELECT t.id, t.term, s.name FROM terms t JOIN sessions s ON s.id = t.session_id "
            "WHERE t.school_id = ?",
            { m_schoolId });
        while (row.next())
            m_terms->insert(
                row.text(0),
                { { u"_id"_s, row.text(0) }, { u"term"_s, row.text(1) }, { u"session"_s, row.text(2) } });
    }
    return *m_terms;
}

const RecordLookup::Table &RecordLookup::sections()
{
    if (!m_sections) {
        m_sections.emplace();
        Statement row = m_database.query("SELECT id, name FROM sections WHERE school_id = ?", { m_schoolId });
        while (row.next())
            m_sections->insert(row.text(0), { { u"_id"_s, row.text(0) }, { u"name"_s, row.text(1) } });
    }
    return *m_sections;
}

const RecordLookup::Table &RecordLookup::classes()
{
    if (!m_classes) {
        m_classes.emplace();
        Statement row = m_database.query(
            "SELECT id, code, subclass, section_id FROM classes WHERE school_id = ?", { m_schoolId });
        while (row.next()) {
            QJsonObject schoolClass { { u"_id"_s, row.text(0) }, { u"code"_s, row.text(1) } };
            if (!row.isNull(2))
                schoolClass.insert(u"subclass"_s, row.text(2));
            schoolClass.insert(u"section"_s, section(row.text(3)));
            m_classes->insert(row.text(0), schoolClass);
        }
    }
    return *m_classes;
}

const RecordLookup::Table &RecordLookup::staffMembers()
{
    if (!m_staff) {
        m_staff.emplace();
        Statement row = m_database.query("SELECT id, first_name, other_name, surname, email, staff_type "
                                         "FROM staff WHERE school_id = ?",
                                         { m_schoolId });
        while (row.next()) {
            m_staff->insert(row.text(0),
                            { { u"_id"_s, row.text(0) },
                              { u"firstName"_s, row.text(1) },
                              { u"otherName"_s, row.text(2) },
                              { u"surname"_s, row.text(3) },
                              { u"email"_s, row.text(4) },
                              { u"staffType"_s, row.text(5) } });
        }
    }
    return *m_staff;
}

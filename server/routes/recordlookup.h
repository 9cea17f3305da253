#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

class Database;

// The small records that other records point to (sessions, terms, sections, classes,
// staff), loaded once per request for one school and embedded where the client reads
// a populated pointer such as `session.session` or `class.code`.
class RecordLookup final
{
public:
    RecordLookup(Database &database, QString schoolId);

    // Each returns the populated record, or null for an empty or unknown id.
    QJsonValue session(const QString &id);
    QJsonValue term(const QString &id);
    QJsonValue section(const QString &id);
    QJsonValue schoolClass(const QString &id);
    QJsonValue staff(const QString &id);

    // The text the client shows for a class: the code, then the arm when there is one.
    static QString classLabel(const QJsonObject &schoolClass);
    // The present name parts joined by single blanks.
    static QString fullName(const QJsonObject &person);

private:
    using Table = QHash<QString, QJsonObject>;

    static QJsonValue find(const Table &table, const QString &id);
    const Table &sessions();
    const Table &terms();
    const Table &sections();
    const Table &classes();
    const Table &staffMembers();

    Database &m_database;
    QString m_schoolId;
    std::optional<Table> m_sessions;
    std::optional<Table> m_terms;
    std::optional<Table> m_sections;
    std::optional<Table> m_classes;
    std::optional<Table> m_staff;
};

#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class Database;

// The small records that other records point to (sessions, terms, sections, classes,
// staff), embedded where the client reads a populated pointer such as `session.session`
// or `class.code`. Each id is read by its primary key when first asked for and remembered
// for the rest of the request, so a page costs what it points to, not what the school holds.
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
    // Null for an id known to be missing, so a repeated unknown id is not read again.
    using Memo = QHash<QString, QJsonValue>;
    using Loader = QJsonValue (RecordLookup::*)(const QString &id);

    QJsonValue remembered(Memo &memo, const QString &id, Loader load);
    QJsonValue loadSession(const QString &id);
    QJsonValue loadTerm(const QString &id);
    QJsonValue loadSection(const QString &id);
    QJsonValue loadClass(const QString &id);
    QJsonValue loadStaff(const QString &id);

    Database &m_database;
    QString m_schoolId;
    Memo m_sessions;
    Memo m_terms;
    Memo m_sections;
    Memo m_classes;
    Memo m_staff;
};

#pragma once

#include <QList>
#include <QString>

// Sign-in details of one demo account, as written to demo-accounts.json (no password).
struct DemoAccount
{
    QString email;
    QString staffType;
    bool passwordUpdateRequired = false;
};

// More than the demo school's own records, for trying the server with a larger school.
struct DemoVolume
{
    // Fee payments beyond the demo's own, spread over its students and the current session's
    // schedules, each in the gateway's records too, as a school with years of history has them.
    int extraPayments = 0;
};

// The skeleton of a seeded school that the activity records hang on.
struct DemoSchool
{
    struct SchoolClass
    {
        QString id;
        int section = 0; // index into sectionIds
        QString code;
        QString subclass;
        QString formMasterId;
    };
    struct Student
    {
        QString id;
        int schoolClass = 0; // index into classes
        bool active = true;
    };
    struct Term
    {
        QString id;
        QString sessionId;
        QString term;
        QString openDate;
        QString closeDate;
    };

    QString id;
    QString domain;
    QString initials;
    QString directorId;
    QString principalId;
    QString financeOfficerId;
    QString teacherId; // the demo teacher's account
    QList<QString> staffIds;
    QList<QString> sessionIds; // oldest first
    QList<Term> terms; // oldest first; the last session's terms come last
    QString currentTermId;
    QList<QString> sectionIds; // Nursery, Primary, Junior Secondary, Senior Secondary
    QList<SchoolClass> classes;
    QList<QList<QString>> subjectIds; // per section, in the order of subjectNames
    QList<QList<QString>> subjectNames; // per section
    QList<Student> students;
    QList<DemoAccount> accounts;

    // The term ("1st", "2nd" or "3rd") of the current (latest) session.
    const Term &termOfCurrentSession(const QString &term) const
    {
        for (const Term &candidate : terms) {
            if (candidate.sessionId == sessionIds.last() && candidate.term == term)
                return candidate;
        }
        Q_UNREACHABLE();
    }
};

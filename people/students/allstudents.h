#pragma once

#include "kit/listload.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QString>

class ApiClient;

// Every student of the school: the server sends a page at a time, up to its `total`, and
// whatever counts or chooses students (the directory, a promotion, a graduation) needs them all.
struct AllStudents
{
    // The first page as read: its error and offline marks speak for the list.
    ListLoad firstPage;
    QJsonArray students;
    // Set when a later page could not be read: how many of the school's students are here.
    QString missing;
};

QCoro::Task<AllStudents> loadAllStudents(ApiClient &api);

#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class QWidget;

// One column of a list of records: its heading and what a record shows in it, as
// text (also what sorting and searching see) or, for pills and buttons, as a widget
// built only for the rows of the page shown.
struct RecordColumn
{
    QString title;
    std::function<QString(const QJsonObject &record)> text;
    std::function<QWidget *(const QJsonObject &record, QWidget *parent)> widget;
    bool emphasised = false;
};

#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class QWidget;

// One column of a list of records: its heading and what a record shows in it, as
// text or, for pills and buttons, as a widget built only for the rows of the page shown.
struct RecordColumn
{
    QString title;
    std::function<QString(const QJsonObject &record)> text;
    // When set, the cell shows this widget and no text.
    std::function<QWidget *(const QJsonObject &record, QWidget *parent)> widget;
    bool emphasised = false;
    // A short text (a gender, a number) keeps the width its heading and cells need; the other
    // text columns share what is left.
    bool fitted = false;
};

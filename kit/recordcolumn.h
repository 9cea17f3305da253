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
    // When set, a row keeps its cell's widget when it comes to show another record (a search, a
    // new page), and this makes the widget show that record: its texts and tones. False when the
    // widget cannot, and the cell is made again. A styled widget costs far more to make than to
    // change, which a list searched as it is typed into cannot pay for every row at each keystroke.
    // Buttons of a kept widget act on RecordCell::recordOf, not on the record they were made for.
    std::function<bool(QWidget *cell, const QJsonObject &record)> rebind;
};

namespace RecordCell {
// The record the table cell holding widget (the cell's widget or one inside it) shows now.
QJsonObject recordOf(const QWidget *widget);
// Said by the table each time a cell's widget comes to show a record.
void bind(QWidget *cell, const QJsonObject &record);
} // namespace RecordCell

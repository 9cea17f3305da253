#pragma once

#include <QString>

class QLabel;
class QWidget;

// A label for text that comes from the server or from other users (names, ticket threads, log
// details): always plain text, never rich text and never a link, whatever the text looks like.
QLabel *plainLabel(const QString &text, const QString &objectName, QWidget *parent);

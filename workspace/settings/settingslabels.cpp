/*
 * Builds the panes' labels with plain text and word wrap fixed in one place, leaving their look to
 * the style sheet through the object name.
 */
#include "workspace/settings/settingslabels.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace SettingsLabels {

QLabel *heading(const QString &text, QWidget *parent)
{
    return plain(text, u"settingsCardTitle"_s, parent);
}

QLabel *plain(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setObjectName(objectName);
    return label;
}

} // namespace SettingsLabels

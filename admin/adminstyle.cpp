/*
 * Loads a screen's style sheet from the Qt resources as UTF-8, with the screen's name given twice
 * in the path.
 */
#include "admin/adminstyle.h"

#include <QFile>

namespace AdminStyle {

QString sheet(const QString &screen)
{
    QFile file(QStringLiteral(":/admin/") + screen + u'/' + screen + QStringLiteral(".qss"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace AdminStyle

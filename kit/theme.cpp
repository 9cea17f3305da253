/*
 * Gives the application its look in one call: the Fusion style, a palette built from the kit's
 * colours, a font and the style sheet read from the program's resources. The two helpers only
 * build values; apply() alone touches the application.
 */
#include "kit/theme.h"

#include "kit/colors.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

namespace {

QString styleSheet()
{
    // The leading ":/" names a compiled-in resource. If it can't be opened the result is an empty
    // sheet, so the palette and font still apply.
    QFile file(QStringLiteral(":/kit/quillory.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QPalette palette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, Colors::ground);
    palette.setColor(QPalette::WindowText, Colors::text);
    palette.setColor(QPalette::Base, Colors::surface);
    palette.setColor(QPalette::AlternateBase, QColor(0xF9, 0xFA, 0xFB));
    palette.setColor(QPalette::Text, Colors::text);
    palette.setColor(QPalette::Button, Colors::surface);
    palette.setColor(QPalette::ButtonText, Colors::text);
    palette.setColor(QPalette::Highlight, Colors::indigo);
    palette.setColor(QPalette::HighlightedText, Colors::surface);
    palette.setColor(QPalette::Link, Colors::indigo);
    palette.setColor(QPalette::PlaceholderText, QColor(0x9C, 0xA3, 0xAF));
    palette.setColor(QPalette::ToolTipBase, Colors::ink);
    palette.setColor(QPalette::ToolTipText, Colors::surface);
    // setColor without a group sets the role for all groups, so the disabled greys must come after
    // the general colours or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9C, 0xA3, 0xAF));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9C, 0xA3, 0xAF));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9C, 0xA3, 0xAF));
    return palette;
}

} // namespace

void Theme::apply(QApplication &application)
{
    // Fusion draws the same on every platform and honours the palette fully.
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(palette());
    QFont font = application.font();
    // Families are tried in order; a later one serves when those before it are not installed.
    font.setFamilies({ QStringLiteral("Poppins"), QStringLiteral("Segoe UI"), QStringLiteral("Inter"),
                       QStringLiteral("DejaVu Sans") });
    font.setPointSizeF(10);
    application.setFont(font);
    application.setStyleSheet(styleSheet());
}

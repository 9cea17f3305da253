/*
 * Builds the kit's push buttons through one helper, so they differ in nothing but their text and
 * the property value a style rule can select on.
 */
#include "kit/buttons.h"

#include <QPushButton>

namespace {

QPushButton *make(const QString &text, const char *variant, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setProperty("variant", QString::fromLatin1(variant));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

QPushButton *Buttons::primary(const QString &text, QWidget *parent)
{
    return make(text, "primary", parent);
}

QPushButton *Buttons::secondary(const QString &text, QWidget *parent)
{
    return make(text, "secondary", parent);
}

QPushButton *Buttons::danger(const QString &text, QWidget *parent)
{
    return make(text, "danger", parent);
}

QString Buttons::literalText(const QString &text)
{
    // Works on a copy, since replace() edits in place: "R&D" becomes "R&&D", which Qt draws with a
    // single ampersand.
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

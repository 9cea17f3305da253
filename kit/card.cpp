/*
 * Names the frame for style rules and gives it an empty, padded vertical layout.
 */
#include "kit/card.h"

#include <QVBoxLayout>

Card::Card(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("card"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(12);
}

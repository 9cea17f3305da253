/*
 * Builds its labels once, in the constructor, and offers no setters, so other texts call for
 * another widget.
 */
#include "kit/emptystate.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyState::EmptyState(const QString &title, const QString &description, const QString &icon, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 40, 24, 40);
    layout->setSpacing(8);
    // The icon is a character drawn as text, not an image; an empty one falls back to a default
    // sign.
    auto *iconLabel = new QLabel(icon.isEmpty() ? QStringLiteral("▤") : icon, this);
    iconLabel->setObjectName(QStringLiteral("emptyIcon"));
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("emptyTitle"));
    for (QLabel *label : { iconLabel, titleLabel }) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    // No label is made for an empty description, as it would still take up space in the layout.
    if (!description.isEmpty()) {
        auto *descriptionLabel = new QLabel(description, this);
        descriptionLabel->setObjectName(QStringLiteral("mutedText"));
        descriptionLabel->setAlignment(Qt::AlignCenter);
        descriptionLabel->setWordWrap(true);
        layout->addWidget(descriptionLabel);
    }
}

#pragma once

#include <QWidget>

// A centred icon, a bold title and an optional description, for lists with nothing to show.
class EmptyState final : public QWidget
{
    Q_OBJECT

public:
    explicit EmptyState(const QString &title, const QString &description = {}, const QString &icon = {},
                        QWidget *parent = nullptr);
};

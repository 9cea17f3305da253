#pragma once

#include "workspace/screentable.h"

#include <QWidget>

// What a tab shows while its screen is not part of this build: the screen's
// name and a plain word that it is not available yet. The tab can be closed.
class ScreenPlaceholder final : public QWidget
{
    Q_OBJECT

public:
    ScreenPlaceholder(ScreenId screen, const QString &tabTitle, QWidget *parent = nullptr);

    static QString headline(ScreenId screen);
};

#pragma once

#include "workspace/screenregistry.h"
#include "workspace/screenservices.h"

#include <QPointer>
#include <QWidget>

// Shows the screen of the active tab, and only that one: switching tabs
// discards the previous screen with its unsaved input, so the next one loads
// afresh. Tab ids that share a screen keep it, and its state, between them.
class ScreenArea final : public QWidget
{
    Q_OBJECT

public:
    ScreenArea(const ScreenRegistry &screens, const ScreenServices &services, QWidget *parent = nullptr);

    QWidget *currentScreen() const { return m_screen; }

private:
    void showTab(const QString &tabId);

    const ScreenRegistry &m_screens;
    ScreenServices m_services;
    QPointer<QWidget> m_screen;
    QString m_tabId;
};

#pragma once

#include "workspace/screenregistry.h"
#include "workspace/screenservices.h"

#include <QPointer>
#include <QWidget>

// Shows the screen of the active tab, and only that one: switching tabs
// discards the previous screen, so the next one loads afresh; a screen holding
// unsaved input is asked first and may keep its tab. Tab ids that share a screen
// keep it, and its state, between them.
class ScreenArea final : public QWidget
{
    Q_OBJECT

public:
    ScreenArea(const ScreenRegistry &screens, const ScreenServices &services, QWidget *parent = nullptr);
    ~ScreenArea() override;

    QWidget *currentScreen() const { return m_screen; }
    bool hasUnsavedWork() const;
    // Runs `then` now when the screen shown holds nothing unsaved, else once the user agreed to lose it.
    void whenScreenMayGo(std::function<void()> then);

private:
    void showTab(const QString &tabId);
    bool mayLeaveFor(const QString &nextTabId, std::function<void()> proceed);

    const ScreenRegistry &m_screens;
    ScreenServices m_services;
    QPointer<QWidget> m_screen;
    QString m_tabId;
};

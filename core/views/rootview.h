#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class AuthStore;
class MutationQueue;
class NetworkStatus;

// The top of the window: the loading gate until the cache and the session are
// restored, then the sign-in screen, the password update screen or the
// workspace, switching whenever the session changes. Only the view on show
// exists, so a screen left behind keeps nothing, and none is built before the
// root is first shown: at a quick start the loading gate is never made at all.
class RootView final : public QWidget
{
    Q_OBJECT

public:
    enum class Screen { LoadingGate, SignIn, PasswordUpdate, Workspace };
    using WorkspaceFactory = std::function<QWidget *()>;

    RootView(AuthStore &auth, MutationQueue &queue, NetworkStatus &network, WorkspaceFactory makeWorkspace,
             QWidget *parent = nullptr);

    void setCacheReady(bool ready);
    Screen screen() const { return m_screen; }

    // Which screen the inputs call for.
    static Screen screenFor(bool cacheReady, bool authReady, bool authenticated, bool passwordUpdateRequired);

Q_SIGNALS:
    void screenChanged(RootView::Screen screen);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void evaluate();
    void showWantedView();
    QWidget *makeView(Screen screen);

    AuthStore &m_auth;
    MutationQueue &m_queue;
    NetworkStatus &m_network;
    WorkspaceFactory m_makeWorkspace;
    bool m_cacheReady = false;
    Screen m_screen = Screen::LoadingGate;
    QPointer<QWidget> m_view;
    Screen m_viewScreen = Screen::LoadingGate;
};

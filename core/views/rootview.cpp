/*
 * Turns the state of the cache and the session into one of four screens and keeps a single child
 * view that matches it. Store signals and setCacheReady all lead to evaluate, which records the
 * wanted screen; showWantedView then builds it and swaps it in, but only once the root is visible.
 * Until then showEvent is what catches up.
 */
#include "core/views/rootview.h"

#include "core/authstore.h"
#include "core/views/loadinggate.h"
#include "core/views/passwordupdatescreen.h"
#include "core/views/signinscreen.h"

#include <QVBoxLayout>

RootView::RootView(AuthStore &auth, MutationQueue &queue, NetworkStatus &network,
                   WorkspaceFactory makeWorkspace, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_queue(queue)
    , m_network(network)
    , m_makeWorkspace(std::move(makeWorkspace))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    connect(&m_auth, &AuthStore::authReadyChanged, this, &RootView::evaluate);
    connect(&m_auth, &AuthStore::authenticatedChanged, this, &RootView::evaluate);
    connect(&m_auth, &AuthStore::userChanged, this, &RootView::evaluate);
    evaluate();
}

RootView::Screen RootView::screenFor(bool cacheReady, bool authReady, bool authenticated,
                                     bool passwordUpdateRequired)
{
    // The order matters: until both are ready, the other two flags are not looked at, so a session
    // still being restored does not flash the sign-in screen.
    if (!cacheReady || !authReady)
        return Screen::LoadingGate;
    if (!authenticated)
        return Screen::SignIn;
    return passwordUpdateRequired ? Screen::PasswordUpdate : Screen::Workspace;
}

void RootView::setCacheReady(bool ready)
{
    m_cacheReady = ready;
    evaluate();
}

void RootView::evaluate()
{
    const bool passwordUpdateRequired
        = m_auth.user() && m_auth.user()->value(QLatin1String("passwordUpdateRequired")).toBool();
    const Screen wanted
        = screenFor(m_cacheReady, m_auth.isAuthReady(), m_auth.isAuthenticated(), passwordUpdateRequired);
    const bool changed = wanted != m_screen;
    m_screen = wanted;
    if (isVisible())
        showWantedView();
    // Sent after the swap, and only for a real change, since userChanged may also arrive when the
    // wanted screen stays the same.
    if (changed)
        Q_EMIT screenChanged(wanted);
}

void RootView::showEvent(QShowEvent *event)
{
    showWantedView();
    QWidget::showEvent(event);
}

void RootView::showWantedView()
{
    // Both screen fields start as LoadingGate, so the pointer is tested too; otherwise the first
    // gate would count as already built.
    if (m_view && m_viewScreen == m_screen)
        return;
    QWidget *next = makeView(m_screen);
    if (m_view) {
        layout()->replaceWidget(m_view, next);
        // The old view may be the sender of the change that brought us here.
        m_view->hide();
        m_view->deleteLater();
    } else {
        layout()->addWidget(next);
    }
    m_view = next;
    m_viewScreen = m_screen;
    m_view->show();
}

QWidget *RootView::makeView(Screen screen)
{
    switch (screen) {
    case Screen::LoadingGate:
        return new LoadingGate(this);
    case Screen::SignIn:
        return new SignInScreen(m_auth, m_network, this);
    case Screen::PasswordUpdate:
        return new PasswordUpdateScreen(m_auth, m_queue, this);
    case Screen::Workspace:
        // The factory gets no parent to pass on; the layout adopts its widget in showWantedView.
        // An empty factory gives a blank widget.
        return m_makeWorkspace ? m_makeWorkspace() : new QWidget(this);
    }
    return new QWidget(this);
}

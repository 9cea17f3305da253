/*
 * Passes the sign-in details waiting for the current account to a dialog, each batch once. It
 * counts how many of the waiting entries were already handed over, so a later signal shows only
 * the new ones; a change of user or a dismissal resets that count.
 */
#include "core/views/signindetailshandover.h"

#include "core/authstore.h"
#include "core/signindetailsstore.h"
#include "kit/signindetailsdialog.h"

#include <QJsonObject>
#include <QWidget>

using namespace Qt::StringLiterals;

SignInDetailsHandOver::SignInDetailsHandOver(SignInDetailsStore &store, const AuthStore &auth, QWidget *host)
    : QObject(host)
    , m_store(store)
    , m_auth(auth)
    , m_dialog(new SignInDetailsDialog(host, this))
{
    connect(&m_store, &SignInDetailsStore::waitingChanged, this, &SignInDetailsHandOver::showWaiting);
    connect(&m_auth, &AuthStore::userChanged, this, [this] {
        m_shown = 0;
        showWaiting();
    });
    connect(m_dialog, &SignInDetailsDialog::dismissed, this, [this] {
        m_shown = 0;
        m_store.dismiss(account());
    });
    showWaiting();
}

QString SignInDetailsHandOver::account() const
{
    return m_auth.user().value_or(QJsonObject()).value("_id"_L1).toString();
}

void SignInDetailsHandOver::showWaiting()
{
    const QList<SignInDetails> waiting = m_store.waitingFor(account());
    // Nothing new: the list is unchanged or has shrunk, and the count follows it down so that
    // later arrivals are still noticed.
    if (waiting.size() <= m_shown) {
        m_shown = waiting.size();
        return;
    }
    // With 2 shown and 5 waiting, mid(2) yields the last 3.
    const QList<SignInDetails> arrived = waiting.mid(m_shown);
    m_shown = waiting.size();
    const QStringList sources = m_store.sourcesFor(account());
    const QString title = sources.size() == 1 ? u"Sign-in details · %1"_s.arg(sources.first())
                                              : u"Sign-in details from %1 changes sent"_s.arg(sources.size());
    m_dialog->show(arrived, title, u"Sign in with"_s);
}

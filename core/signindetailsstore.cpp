#include "core/signindetailsstore.h"

#include "core/corelogging.h"
#include "core/mutationqueue.h"
#include "core/securestorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

SignInDetailsStore::SignInDetailsStore(MutationQueue &queue, SecureStorage &storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
{
    connect(&queue, &MutationQueue::signInDetailsReceived, this, &SignInDetailsStore::add);
}

QCoro::Task<> SignInDetailsStore::restore()
{
    QPointer<SignInDetailsStore> self(this);
    auto reading = m_storage.secureGet(storageKey);
    const std::optional<QString> stored = co_await reading;
    if (!self || !stored)
        co_return;
    const QJsonObject document = QJsonDocument::fromJson(stored->toUtf8()).object();
    const QList<SignInDetails> details = SignInDetails::fromJson(document.value("details"_L1).toArray());
    if (details.isEmpty())
        co_return;
    // Details that arrived while this was read come after the older ones, and are kept with them.
    const bool arrivedMeanwhile = !m_waiting.isEmpty();
    m_waiting = details + m_waiting;
    m_sources = document.value("sources"_L1).toVariant().toStringList() + m_sources;
    if (arrivedMeanwhile)
        store();
    Q_EMIT waitingChanged();
}

void SignInDetailsStore::add(const QString &write, const QList<SignInDetails> &details)
{
    m_waiting.append(details);
    m_sources.append(write);
    qCInfo(lcMutationQueue).noquote() << "[mutationQueue] Keeping the sign-in details of" << details.size()
                                      << "people from a replayed change";
    store();
    Q_EMIT waitingChanged();
}

QCoro::Task<> SignInDetailsStore::store()
{
    const QJsonObject document { { u"details"_s, SignInDetails::toJson(m_waiting) },
                                 { u"sources"_s, QJsonArray::fromStringList(m_sources) } };
    auto writing = m_storage.secureSet(
        storageKey, QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
    if (!co_await writing)
        qCWarning(lcMutationQueue).noquote() << "[mutationQueue] Sign-in details could not be kept on this "
                                                "computer; they are shown this run only";
}

QCoro::Task<> SignInDetailsStore::dismiss()
{
    m_waiting.clear();
    m_sources.clear();
    Q_EMIT waitingChanged();
    auto deleting = m_storage.secureDelete(storageKey);
    co_await deleting;
}

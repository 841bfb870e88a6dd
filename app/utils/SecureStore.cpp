/*
 * Answers reads, writes and removals of secrets through callbacks, either with qtkeychain jobs or
 * from a hash in memory. The keychain methods each build a job and pass it to startJob, which
 * reports the outcome once the job finishes, provided the store still exists. The in-memory
 * methods act at once and queue just the answer. The shared store sits in one static slot, filled
 * with a keychain store on first use if nothing was installed.
 */
#include "utils/SecureStore.h"

#include <QMetaObject>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {
std::unique_ptr<SecureStore>& storeSlot()
{
    static std::unique_ptr<SecureStore> store;
    return store;
}

void later(QObject* context, std::function<void()> fn)
{
    // Queued even on the same thread, so the callback runs after the caller has returned.
    // Destroying the context first drops the call.
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}
} // namespace

SecureStore& SecureStore::sharedInstance()
{
    auto& slot = storeSlot();
    if (!slot)
        slot = std::make_unique<KeychainSecureStore>();
    return *slot;
}

// Destroys the store installed before, so a reference from sharedInstance() must not be kept
// across this call. Passing null makes the next sharedInstance() build a keychain store.
void SecureStore::setSharedInstance(std::unique_ptr<SecureStore> store) { storeSlot() = std::move(store); }

void SecureStore::resetSharedInstance() { storeSlot().reset(); }

KeychainSecureStore::KeychainSecureStore(QString service)
    : _service(std::move(service)), _alive(std::make_shared<bool>(true))
{
}

KeychainSecureStore::~KeychainSecureStore() { *_alive = false; }

namespace {

// Starts a keychain job with the plain-text fallback off and hands its outcome to `finished`,
// unless the store is gone by then.
template <typename JobT, typename Finished>
void startJob(JobT* job, const QString& key, const std::shared_ptr<bool>& alive, Finished finished)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    std::weak_ptr<bool> weak = alive;
    QObject::connect(job, &QKeychain::Job::finished, job, [weak, finished = std::move(finished)](QKeychain::Job* j) {
        // The store holds the one lasting strong reference, so its destruction expires this one
        // and the outcome is dropped.
        if (!weak.expired())
            finished(static_cast<JobT*>(j));
    });
    // Started after the connection is made, so the outcome cannot be missed.
    job->start();
}

} // namespace

void KeychainSecureStore::read(const QString& key, ReadCallback done)
{
    startJob(new QKeychain::ReadPasswordJob(_service), key, _alive, [done](QKeychain::ReadPasswordJob* j) {
        if (j->error() == QKeychain::NoError)
            done(j->textData(), QString());
        else if (j->error() == QKeychain::EntryNotFound)
            done(std::nullopt, QString());
        else
            done(std::nullopt, j->errorString());
    });
}

void KeychainSecureStore::write(const QString& key, const QString& value, WriteCallback done)
{
    auto* job = new QKeychain::WritePasswordJob(_service);
    job->setTextData(value);
    startJob(job, key, _alive, [done](QKeychain::WritePasswordJob* j) {
        done(j->error() == QKeychain::NoError, j->error() == QKeychain::NoError ? QString() : j->errorString());
    });
}

void KeychainSecureStore::remove(const QString& key, WriteCallback done)
{
    startJob(new QKeychain::DeletePasswordJob(_service), key, _alive, [done](QKeychain::DeletePasswordJob* j) {
        // Removing what is not there leaves the wanted state: not an error.
        const bool ok = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        done(ok, ok ? QString() : j->errorString());
    });
}

InMemorySecureStore::InMemorySecureStore() : _context(std::make_unique<QObject>()) {}

InMemorySecureStore::~InMemorySecureStore() = default;

namespace {
const QString kUnavailable = QStringLiteral("credential store unavailable");
}

void InMemorySecureStore::read(const QString& key, ReadCallback done)
{
    // The answer is fixed now: a write made before the callback runs does not change it.
    std::optional<QString> value;
    if (!_failing && _items.contains(key))
        value = _items.value(key);
    const QString error = _failing ? kUnavailable : QString();
    later(_context.get(), [done, value, error] { done(value, error); });
}

void InMemorySecureStore::write(const QString& key, const QString& value, WriteCallback done)
{
    if (!_failing)
        _items.insert(key, value);
    // Copied so that a later setFailing() cannot alter the answer to this call.
    const bool failing = _failing;
    later(_context.get(), [done, failing] { done(!failing, failing ? kUnavailable : QString()); });
}

void InMemorySecureStore::remove(const QString& key, WriteCallback done)
{
    if (!_failing)
        _items.remove(key);
    const bool failing = _failing;
    later(_context.get(), [done, failing] { done(!failing, failing ? kUnavailable : QString()); });
}

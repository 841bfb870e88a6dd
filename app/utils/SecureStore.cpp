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

void SecureStore::setSharedInstance(std::unique_ptr<SecureStore> store) { storeSlot() = std::move(store); }

void SecureStore::resetSharedInstance() { storeSlot().reset(); }

KeychainSecureStore::KeychainSecureStore(QString service)
    : _service(std::move(service)), _alive(std::make_shared<bool>(true))
{
}

KeychainSecureStore::~KeychainSecureStore() { *_alive = false; }

void KeychainSecureStore::read(const QString& key, ReadCallback done)
{
    auto* job = new QKeychain::ReadPasswordJob(_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    std::weak_ptr<bool> alive = _alive;
    QObject::connect(job, &QKeychain::Job::finished, job, [alive, done = std::move(done)](QKeychain::Job* j) {
        if (alive.expired())
            return;
        auto* readJob = static_cast<QKeychain::ReadPasswordJob*>(j);
        if (readJob->error() == QKeychain::NoError)
            done(readJob->textData(), QString());
        else if (readJob->error() == QKeychain::EntryNotFound)
            done(std::nullopt, QString());
        else
            done(std::nullopt, readJob->errorString());
    });
    job->start();
}

void KeychainSecureStore::write(const QString& key, const QString& value, WriteCallback done)
{
    auto* job = new QKeychain::WritePasswordJob(_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    std::weak_ptr<bool> alive = _alive;
    QObject::connect(job, &QKeychain::Job::finished, job, [alive, done = std::move(done)](QKeychain::Job* j) {
        if (alive.expired())
            return;
        if (j->error() == QKeychain::NoError)
            done(true, QString());
        else
            done(false, j->errorString());
    });
    job->start();
}

void KeychainSecureStore::remove(const QString& key, WriteCallback done)
{
    auto* job = new QKeychain::DeletePasswordJob(_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    std::weak_ptr<bool> alive = _alive;
    QObject::connect(job, &QKeychain::Job::finished, job, [alive, done = std::move(done)](QKeychain::Job* j) {
        if (alive.expired())
            return;
        // Removing what is not there leaves the wanted state: not an error.
        if (j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound)
            done(true, QString());
        else
            done(false, j->errorString());
    });
    job->start();
}

InMemorySecureStore::InMemorySecureStore() : _context(std::make_unique<QObject>()) {}

InMemorySecureStore::~InMemorySecureStore() = default;

void InMemorySecureStore::read(const QString& key, ReadCallback done)
{
    if (_failing) {
        later(_context.get(), [done] { done(std::nullopt, QStringLiteral("credential store unavailable")); });
        return;
    }
    std::optional<QString> value;
    if (_items.contains(key))
        value = _items.value(key);
    later(_context.get(), [done, value] { done(value, QString()); });
}

void InMemorySecureStore::write(const QString& key, const QString& value, WriteCallback done)
{
    if (_failing) {
        later(_context.get(), [done] { done(false, QStringLiteral("credential store unavailable")); });
        return;
    }
    _items.insert(key, value);
    later(_context.get(), [done] { done(true, QString()); });
}

void InMemorySecureStore::remove(const QString& key, WriteCallback done)
{
    if (_failing) {
        later(_context.get(), [done] { done(false, QStringLiteral("credential store unavailable")); });
        return;
    }
    _items.remove(key);
    later(_context.get(), [done] { done(true, QString()); });
}

// Secrets (the sign-in token, the remembered sign-in password) live in the system's credential
// store, never in the preference file and never in the log. Callers use this interface; the app
// installs the keychain implementation, tests the in-memory one.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct VXSecureKeys {
    static constexpr const char* token = "token";
    static constexpr const char* password = "Password";
};

class SecureStore {
public:
    // value: the secret, or nothing when absent or unreadable; error: empty on success or absence.
    using ReadCallback = std::function<void(std::optional<QString> value, QString error)>;
    // ok: stored (or removed); error: what went wrong, without the secret.
    using WriteCallback = std::function<void(bool ok, QString error)>;

    virtual ~SecureStore() = default;

    // Every call answers exactly once, later on the calling thread's event loop (never inside the
    // call), so callers need not guard against re-entry.
    virtual void read(const QString& key, ReadCallback done) = 0;
    virtual void write(const QString& key, const QString& value, WriteCallback done) = 0;
    virtual void remove(const QString& key, WriteCallback done) = 0;

    // The store the app uses; a keychain store unless one was installed (tests install an
    // in-memory store).
    static SecureStore& sharedInstance();
    static void setSharedInstance(std::unique_ptr<SecureStore> store);
    static void resetSharedInstance();
};

// The system's credential store through qtkeychain. Its plain-text fallback stays off: when no
// credential store is available the operation fails and says so.
class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("QX720 Editor"));
    ~KeychainSecureStore() override;

    void read(const QString& key, ReadCallback done) override;
    void write(const QString& key, const QString& value, WriteCallback done) override;
    void remove(const QString& key, WriteCallback done) override;

private:
    QString _service;
    // Jobs still running hold a weak reference to this, so a store destroyed first is not called.
    std::shared_ptr<bool> _alive;
};

// Secrets in memory only, for tests.
class InMemorySecureStore : public SecureStore {
public:
    InMemorySecureStore();
    ~InMemorySecureStore() override;

    void read(const QString& key, ReadCallback done) override;
    void write(const QString& key, const QString& value, WriteCallback done) override;
    void remove(const QString& key, WriteCallback done) override;

    // Makes every following operation fail, as a locked or missing credential store would.
    void setFailing(bool failing) { _failing = failing; }
    bool contains(const QString& key) const { return _items.contains(key); }

private:
    QHash<QString, QString> _items;
    bool _failing = false;
    std::unique_ptr<QObject> _context;
};

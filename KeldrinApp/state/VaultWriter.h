#pragma once

#include <KeldrinCore/Models.h>
#include <KeldrinCore/Vault.h>
#include <KeldrinCore/VaultError.h>

#include <QDeadlineTimer>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace KeldrinCore {
class AuthContext;
}

// The one way the application writes the vault: one write at a time, in the order of the
// changes. A write still queued when a newer one arrives is replaced by it, so the stored
// document always ends as the latest list. Lives on the GUI thread.
class VaultWriter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // What the vault is known to hold (after a load or a successful write).
    QList<KeldrinCore::Account> knownStored() const { return m_knownStored; }
    void setKnownStored(QList<KeldrinCore::Account> accounts) { m_knownStored = std::move(accounts); }
    // Whether the last load found an item at all. Until a write creates one, writes must not meet
    // one: an item found then was hidden from that load or written by another client since.
    void setItemFound(bool found) { m_itemFound = found; }

    void save(QList<KeldrinCore::Account> accounts, std::shared_ptr<KeldrinCore::AuthContext> context);
    // Rewrites a document of the older layout; queued like a save, replaced by any later save.
    void reown(QList<KeldrinCore::Account> accounts);

    bool isBusy() const { return m_running || m_pending.has_value(); }
    // Runs events until no write is running or queued, or the deadline passes; true when idle.
    bool waitUntilIdle(QDeadlineTimer deadline);
    // Wipes the secrets of the stored-list record and empties it; only while not busy, since a
    // running write shares those buffers.
    void forget();

signals:
    // Emitted on the GUI thread when the latest write failed; knownStored() is what the vault holds.
    void failed(const KeldrinCore::VaultError& error);
    // Emitted on the GUI thread when a write met an item that the last load had not found and left
    // it alone. `unsaved` is the latest list asked for; nothing of it was written, and no write is
    // queued any more.
    void conflicted(const QList<KeldrinCore::Account>& unsaved);
    // Emitted on the GUI thread when a save went through: the vault holds a list asked for.
    void written();
    // Emitted on the GUI thread when another writer had changed the stored list and a save merged
    // their changes with ours. `latest` is the latest list asked for with their changes in it: the
    // one stored, or the one now queued.
    void merged(const QList<KeldrinCore::Account>& latest);
    // Emitted when the last queued write has finished, whatever its outcome.
    void idle();

private:
    struct Job {
        QList<KeldrinCore::Account> accounts;
        std::shared_ptr<KeldrinCore::AuthContext> context;
        bool reown = false;
    };

    void enqueue(Job job);
    void runNext();
    void finish(const Job& job, const std::optional<KeldrinCore::VaultError>& error,
                std::optional<KeldrinCore::VaultSaveResult> saved = std::nullopt);

    QList<KeldrinCore::Account> m_knownStored;
    bool m_itemFound = true;
    std::optional<Job> m_pending;
    bool m_running = false;
};

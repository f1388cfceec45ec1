#pragma once

#include <KeldrinCore/Models.h>

#include <QList>
#include <QUuid>

#include <optional>

// The rules of the account list, apart from the keyring, the lock and the views: which accounts
// an import adds, what a delete, an advance or a move leaves, and how the stored order applies.
// A plain value; the caller decides what to persist.
class AccountList {
public:
    AccountList() = default;
    explicit AccountList(QList<KeldrinCore::Account> accounts) : m_accounts(std::move(accounts)) {}

    const QList<KeldrinCore::Account>& accounts() const { return m_accounts; }
    QList<QUuid> ids() const;

    // Appends the accounts of `incoming` whose issuer, label and secret match no account held or
    // earlier in `incoming`; returns how many were added.
    int add(const QList<KeldrinCore::Account>& incoming);
    // Whether `account` is here already: under add's rule, or as the same key giving the same
    // codes under another name (one person's backups from two apps name accounts differently).
    bool holds(const KeldrinCore::Account& account) const;
    // False when no account has this id.
    bool remove(const QUuid& id);
    // The account after its counter went up by one; none when no account has this id or its
    // counter is at the largest value.
    std::optional<KeldrinCore::Account> advance(const QUuid& id);
    // Moves the rows `offsets` so they stand, in their order, before the row that was at
    // `destination` (the list's size for the end). False, unchanged, for rows out of range.
    bool move(const QList<int>& offsets, int destination);

    // `accounts` sorted by their place in the stored `order`; ids missing from it go last in
    // their own order, and an id named twice keeps its last place.
    static QList<KeldrinCore::Account> applyOrder(QList<KeldrinCore::Account> accounts, const QList<QUuid>& order);
    // `stored` as the user arranged it since: accounts named in `order` fill the places such
    // accounts hold in `stored`, in the order's sequence; the others (deleted since, say) keep
    // their places.
    static QList<KeldrinCore::Account> arrangedLike(const QList<KeldrinCore::Account>& stored, const QList<QUuid>& order);

private:
    QList<KeldrinCore::Account> m_accounts;
};

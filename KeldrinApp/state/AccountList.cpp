/*
 * Works on an in-memory list of accounts and saves nothing itself: callers build an AccountList
 * from their own list, change it, then take accounts() back. Adding and matching compare account
 * contents, while removing, advancing and ordering go by id. The two static functions leave the
 * member list alone and return a rearranged copy of what they are given.
 */
#include "AccountList.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

using namespace KeldrinCore;

namespace {

QString duplicateKey(const Account& account)
{
    return account.issuer + QLatin1Char('|') + account.label + QLatin1Char('|') + account.secret;
}

}  // namespace

QList<QUuid> AccountList::ids() const
{
    QList<QUuid> ids;
    ids.reserve(m_accounts.size());
    for (const Account& account : m_accounts)
        ids.append(account.id);
    return ids;
}

int AccountList::add(const QList<Account>& incoming)
{
    QSet<QString> keys;
    for (const Account& account : m_accounts)
        keys.insert(duplicateKey(account));
    int added = 0;
    for (const Account& account : incoming) {
        const QString key = duplicateKey(account);
        if (keys.contains(key))
            continue;
        // Recording the key here also catches repeats within the import: two equal accounts added
        // to an empty list give 1.
        keys.insert(key);
        // New accounts must stay the last `added` entries: AppState::add counts back from the end
        // to find the first of them.
        m_accounts.append(account);
        ++added;
    }
    return added;
}

namespace {

// A secret's padding does not change its key.
QStringView unpadded(const QString& secret)
{
    // The view points into `secret`, so it must not outlive that string.
    QStringView view(secret);
    while (view.endsWith(QLatin1Char('=')))
        view.chop(1);
    return view;
}

bool sameCodes(const Account& a, const Account& b)
{
    // Steam's codes depend on the key alone.
    if (a.isSteam() || b.isSteam())
        return a.isSteam() == b.isSteam() && unpadded(a.secret) == unpadded(b.secret);
    if (a.isCounterBased() != b.isCounterBased() || effective(a.algorithm) != effective(b.algorithm)
        || a.digits != b.digits || unpadded(a.secret) != unpadded(b.secret))
        return false;
    // Counter-based accounts have no use for the period, so a difference there is ignored; the
    // counters themselves are not compared either.
    return a.isCounterBased() || a.period == b.period;
}

}  // namespace

bool AccountList::holds(const Account& account) const
{
    return std::any_of(m_accounts.cbegin(), m_accounts.cend(), [&account](const Account& held) {
        return (held.issuer == account.issuer && held.label == account.label && held.secret == account.secret)
            || sameCodes(held, account);
    });
}

bool AccountList::remove(const QUuid& id)
{
    return m_accounts.removeIf([&id](const Account& a) { return a.id == id; }) > 0;
}

std::optional<Account> AccountList::advance(const QUuid& id)
{
    const auto it = std::find_if(m_accounts.begin(), m_accounts.end(), [&id](const Account& a) { return a.id == id; });
    // The check for the largest value comes before the increment, which would otherwise overflow a
    // signed integer.
    if (it == m_accounts.end() || it->counter == std::numeric_limits<qint64>::max())
        return std::nullopt;
    it->counter += 1;
    return *it;
}

bool AccountList::move(const QList<int>& offsets, int destination)
{
    const QList<Account>& list = m_accounts;
    if (destination < 0 || destination > list.size())
        return false;
    // Sorted and unique, so the ends give the range check and the binary search below works; the
    // order in which rows were passed is lost.
    QList<int> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.isEmpty() || sorted.first() < 0 || sorted.last() >= list.size())
        return false;

    QList<Account> moving;
    QList<Account> rest;
    // Each moved row above the destination shifts the slot up by one. With A B C D, offsets 0 and
    // 2 and destination 3, it drops to 1; `rest` is B D and the result B A C D.
    int insertAt = destination;
    for (int i = 0; i < list.size(); ++i) {
        if (std::binary_search(sorted.begin(), sorted.end(), i)) {
            moving.append(list[i]);
            if (i < destination)
                --insertAt;
        } else {
            rest.append(list[i]);
        }
    }
    for (int i = 0; i < moving.size(); ++i)
        rest.insert(insertAt + i, moving[i]);
    m_accounts = std::move(rest);
    return true;
}

QList<Account> AccountList::applyOrder(QList<Account> accounts, const QList<QUuid>& order)
{
    if (order.isEmpty())
        return accounts;
    QHash<QUuid, qint64> position;
    for (qsizetype i = 0; i < order.size(); ++i)
        position.insert(order[i], i);
    const auto key = [&position](const Account& account) {
        return position.value(account.id, std::numeric_limits<qint64>::max());
    };
    // Stability keeps accounts missing from the order, which all share the largest key, in their
    // incoming sequence.
    std::stable_sort(accounts.begin(), accounts.end(),
                     [&key](const Account& a, const Account& b) { return key(a) < key(b); });
    return accounts;
}

QList<Account> AccountList::arrangedLike(const QList<Account>& stored, const QList<QUuid>& order)
{
    QHash<QUuid, qsizetype> position;
    for (qsizetype i = 0; i < order.size(); ++i)
        position.insert(order[i], i);
    QList<Account> named;
    for (const Account& account : stored) {
        if (position.contains(account.id))
            named.append(account);
    }
    std::stable_sort(named.begin(), named.end(), [&position](const Account& a, const Account& b) {
        return position.value(a.id) < position.value(b.id);
    });
    // Stored A X B C with order C A B gives C X A B. `next` cannot run past the end, since the
    // same test picked the accounts in `named`.
    QList<Account> arranged = stored;
    auto next = named.cbegin();
    for (Account& account : arranged) {
        if (position.contains(account.id))
            account = *next++;
    }
    return arranged;
}

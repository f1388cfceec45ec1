#include "Vault.h"

#include <KeldrinCore/JsonInteger.h>
#include "SecretStore.h"
#include "VaultMerge.h"
#include <KeldrinCore/Wipe.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>


namespace KeldrinCore {

namespace {

const QString kFormat = QStringLiteral("format");
const QString kAccounts = QStringLiteral("accounts");
// Format 3 is format 2 that may hold Steam accounts: a build that knows no Steam opens it
// read-only instead of failing on the type. Lists without one stay at 2 for those builds.
constexpr qint64 baseFormat = 2;
constexpr qint64 steamFormat = 3;

qint64 formatFor(const QList<Account>& accounts)
{
    const bool steam = std::any_of(accounts.begin(), accounts.end(), [](const Account& a) { return a.isSteam(); });
    return steam ? steamFormat : baseFormat;
}

std::optional<QList<Account>> decodeAccounts(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Account> accounts;
    try {
        for (const QJsonValue& element : value.toArray())
            accounts.append(Account::fromJson(element));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
    return accounts;
}


// The document for `accounts`, checked by reading it back: a list that would not come back
// unchanged (a date that is not finite, text that is not valid Unicode) is an encoding failure.
QByteArray encodeChecked(const QList<Account>& accounts)
{
    const VaultPayload payload{formatFor(accounts), accounts};
    QByteArray bytes = payload.encoded();
    const auto decoded = VaultPayload::decode(bytes);
    if (!decoded || *decoded != payload) {
        wipe(bytes);
        throw VaultError(VaultError::encoding);
    }
    return bytes;
}

template <typename T, typename Work>
QFuture<T> runInPool(Work work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        scrubStack();  // the document passed through this thread's stack
        promise->finish();
    });
    return future;
}

}  // namespace

QByteArray VaultPayload::encoded() const
{
    QJsonArray array;
    for (const Account& account : accounts)
        array.append(account.toJson());
    const QJsonObject object{{kFormat, format}, {kAccounts, array}};
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // A "{" inside a text is written as \u007b. KeePassXC resolves entry references such as
    // {REF:P@I:…} even in a secret stored as bytes, and then keeps an empty secret instead; JSON
    // readers take the escape as the same character.
    QByteArray out;
    out.reserve(json.size());
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString && c == '{') {
            out.append("\\u007b");
            continue;
        }
        if (inString && !escaped && c == '"')
            inString = false;
        else if (!inString && c == '"')
            inString = true;
        escaped = inString && !escaped && c == '\\';
        out.append(c);
    }
    return out;
}

std::optional<VaultPayload> VaultPayload::decode(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto format = jsonInteger(object.value(kFormat));
    auto accounts = decodeAccounts(object.value(kAccounts));
    if (!format || !accounts)
        return std::nullopt;
    return VaultPayload{*format, std::move(*accounts)};
}

namespace Vault {

VaultLoadResult decodeDocument(const QByteArray& bytes)
{
    if (auto payload = VaultPayload::decode(bytes))
        return {std::move(payload->accounts), payload->format < baseFormat, payload->format > steamFormat};
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isArray()) {
        if (auto accounts = decodeAccounts(document.array()))
            return {std::move(*accounts), true};
    }
    // Neither layout: fail rather than report an empty vault that a later save would overwrite.
    throw VaultError(VaultError::encoding);
}

VaultLoadResult load(std::shared_ptr<AuthContext> /*context*/)
{
    std::optional<QByteArray> bytes = SecretStore::read(SecretStore::vault);
    if (!bytes)
        return {};
    try {
        VaultLoadResult result = decodeDocument(*bytes);
        result.itemFound = true;
        wipe(*bytes);
        return result;
    } catch (...) {
        wipe(*bytes);
        throw;
    }
}

void save(const QList<Account>& accounts, std::shared_ptr<AuthContext> context)
{
    save(accounts, std::move(context), LastLoad::foundItem);
}

void save(const QList<Account>& accounts, std::shared_ptr<AuthContext> /*context*/, LastLoad lastLoad)
{
    QByteArray bytes = encodeChecked(accounts);
    try {
        SecretStore::write(SecretStore::vault, bytes, lastLoad == LastLoad::foundNothing);
    } catch (...) {
        wipe(bytes);
        throw;
    }
    wipe(bytes);
}

VaultSaveResult save(const QList<Account>& accounts, const QList<Account>& base, std::shared_ptr<AuthContext> /*context*/)
{
    VaultSaveResult result;
    SecretStore::update(SecretStore::vault, [&](const std::optional<QByteArray>& current) {
        result = {accounts, false};
        // Gone since: nobody's changes but ours to keep.
        if (current) {
            const VaultLoadResult stored = decodeDocument(*current);
            if (stored.readOnly)
                throw VaultError(VaultError::conflict);
            // The merged list shares their secrets' buffers: freed memory is scrubbed on release.
            if (stored.accounts != base)
                result = {merge(base, accounts, stored.accounts), true};
        }
        return encodeChecked(result.accounts);
    });
    return result;
}

QFuture<VaultLoadResult> loadAsync(std::shared_ptr<AuthContext> context)
{
    return runInPool<VaultLoadResult>([context = std::move(context)] { return load(context); });
}

QFuture<void> saveAsync(QList<Account> accounts, std::shared_ptr<AuthContext> context)
{
    return saveAsync(std::move(accounts), std::move(context), LastLoad::foundItem);
}

QFuture<void> saveAsync(QList<Account> accounts, std::shared_ptr<AuthContext> context, LastLoad lastLoad)
{
    return runInPool<void>([accounts = std::move(accounts), context = std::move(context), lastLoad] {
        save(accounts, context, lastLoad);
    });
}

QFuture<VaultSaveResult> saveAsync(QList<Account> accounts, QList<Account> base, std::shared_ptr<AuthContext> context)
{
    return runInPool<VaultSaveResult>([accounts = std::move(accounts), base = std::move(base), context = std::move(context)] {
        return save(accounts, base, context);
    });
}

void reown(const QList<Account>& accounts)
{
    // The store replaces the secret in place, so the stored document is never gone in between.
    try {
        save(accounts, nullptr);
    } catch (...) {
    }
}

void deleteAll()
{
    SecretStore::remove(SecretStore::vault);
}

}  // namespace Vault

}  // namespace KeldrinCore

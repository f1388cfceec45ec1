#include "SecretStore.h"

#include "VaultError.h"
#include <KeldrinCore/Wipe.h>

// Unlocking collections by D-Bus path: in libsecret since 0.7, marked "subject to change".
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace KeldrinCore::SecretStore {

namespace {

const char* const serviceName = KELDRIN_APP_ID;
const char* const vaultAccount = "vault";
const char* const vaultLabel = "Keldrin";
// KeePassXC keeps a text/plain secret, and any type its MIME database derives from text/plain
// (application/json among them), as the entry's password and expands placeholders such as
// {TITLE} in it on every read. Bytes it stores as an attachment, unchanged; gnome-keyring and
// KWallet return them as they are, and `secret-tool lookup` still prints them while they are UTF-8.
// Items written as text/plain by earlier versions are read all the same and take this type at
// their next write.
const char* const contentType = "application/octet-stream";

// Matches items by the two attributes alone, so that items made by other clients count.
const SecretSchema* schema()
{
    static const SecretSchema instance = [] {
        SecretSchema s{};
        s.name = serviceName;
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &instance;
}

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct TableDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueDeleter {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct ItemsDeleter {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;
using TablePtr = std::unique_ptr<GHashTable, TableDeleter>;
using ValuePtr = std::unique_ptr<SecretValue, ValueDeleter>;
using ItemsPtr = std::unique_ptr<GList, ItemsDeleter>;
using ServicePtr = std::unique_ptr<SecretService, ObjectDeleter>;

// A call that may show the keyring's own unlock prompt waits for the person; any other waits for
// the daemon alone. Neither waits forever: a daemon that hangs must not hold a write or a quit.
constexpr std::chrono::seconds promptLimit{120};
constexpr std::chrono::seconds callLimit{25};

// Cancels its GCancellable once the time is up, unless the call finished first.
class Deadline {
public:
    explicit Deadline(std::chrono::seconds limit) : m_cancellable(g_cancellable_new())
    {
        m_watchdog = std::thread([this, until = std::chrono::steady_clock::now() + limit] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_until(lock, until, [this] { return m_finished; })) {
                m_expired = true;
                g_cancellable_cancel(m_cancellable);
            }
        });
    }
    ~Deadline()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_watchdog.join();
        g_object_unref(m_cancellable);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return m_cancellable; }
    bool expired()
    {
        std::lock_guard lock(m_mutex);
        return m_expired;
    }

private:
    GCancellable* m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_expired = false;
    std::thread m_watchdog;
};

// The daemon behind our cached connection is gone (it crashed, restarted or was replaced), or our
// session with it failed: the same call on a fresh connection may well succeed. `atRandom`: a
// failure that strikes fresh sessions at random (see keyAgreementGlitch), worth more than one
// fresh session.
struct ConnectionGone {
    VaultError error;
    bool atRandom = false;
};

bool connectionGone(const GError* error)
{
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_UNKNOWN_OBJECT:
        case G_DBUS_ERROR_UNKNOWN_METHOD:
        case G_DBUS_ERROR_UNKNOWN_INTERFACE:
            return true;
        default:
            break;
        }
    }
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED))
        return true;
    // A session opened with a daemon that has since restarted.
    gchar* remote = g_dbus_error_get_remote_error(error);
    const bool noSession = remote && g_str_equal(remote, "org.freedesktop.Secret.Error.NoSession");
    g_free(remote);
    return noSession;
}

bool messageMentions(const GError* error, const char* word)
{
    if (!error->message)
        return false;
    gchar* message = g_ascii_strdown(error->message, -1);
    const bool found = strstr(message, word) != nullptr;
    g_free(message);
    return found;
}

// KWallet (5.97 and later; counted on 5.103 with libsecret 0.20, over 10,000 fresh sessions) fails
// to agree on the session key with libsecret in about one fresh session in a hundred, at random,
// in one of these ways:
// - OpenSession refused with G_DBUS_ERROR_INVALID_ARGS "Client public key size is invalid"
//   (0.45 %): libsecret sends its public key without leading zero bytes, KWallet wants them all;
// - the session opens but the two sides derived different keys (0.65 %): the search hands back the
//   item without its secret, and loading it fails with SECRET_ERROR_PROTOCOL "Received invalid
//   secret from the secret storage". A secret sent on such a session fails to decrypt on KWallet's
//   side, which answers G_DBUS_ERROR_UNKNOWN_OBJECT "Can't find session ...".
// The store is fine and the next fresh session very likely is too, so these are retried on fresh
// sessions until one goes through or the call limit has passed: with a single retry, two failures
// in a row still cost about one load in ten thousand.
bool keyAgreementGlitch(const GError* error)
{
    if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_PROTOCOL))
        return true;
    if (error->domain == G_DBUS_ERROR && error->code == G_DBUS_ERROR_INVALID_ARGS)
        return messageMentions(error, "public key");
    if (error->domain == G_DBUS_ERROR && error->code == G_DBUS_ERROR_UNKNOWN_OBJECT)
        return messageMentions(error, "session");
    return false;
}

// A failure of the session, not of the store: the same read or write on a fresh connection with a
// new session goes through. Any provider loses the sessions of a daemon that restarted; KeePassXC
// answers a call on a session it no longer knows with an error reply that carries no name at all.
bool sessionGlitch(const GError* error)
{
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_DBUS_ERROR)) {
        gchar* remote = g_dbus_error_get_remote_error(error);
        const bool unnamed = !remote;
        g_free(remote);
        return unnamed;
    }
    return error->domain == G_DBUS_ERROR && error->code == G_DBUS_ERROR_INVALID_ARGS
        && messageMentions(error, "session");
}

bool isUnreachable(const GError* error)
{
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FORK_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
        case G_DBUS_ERROR_SPAWN_FILE_INVALID:
        case G_DBUS_ERROR_SPAWN_NO_MEMORY:
            return true;
        default:
            return false;
        }
    }
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
}

[[noreturn]] void fail(ErrorPtr error, Deadline& deadline)
{
    // Our own give-up looks like a cancellation; it is a keyring that did not answer in time.
    if (deadline.expired())
        throw VaultError(VaultError::osStatus, VaultError::statusNotAvailable);
    if (keyAgreementGlitch(error.get()))
        throw ConnectionGone{VaultError(VaultError::osStatus, VaultError::statusInternal), true};
    if (connectionGone(error.get()))
        throw ConnectionGone{VaultError(VaultError::osStatus, VaultError::statusNotAvailable)};
    if (sessionGlitch(error.get()))
        throw ConnectionGone{VaultError(VaultError::osStatus, VaultError::statusInternal)};
    // A store or unlock refused at a prompt, or a collection that may not be unlocked.
    if (g_error_matches(error.get(), SECRET_ERROR, SECRET_ERROR_IS_LOCKED)
        || g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        throw VaultError(VaultError::locked);
    if (isUnreachable(error.get()))
        throw VaultError(VaultError::osStatus, VaultError::statusNotAvailable);
    throw VaultError(VaultError::osStatus, VaultError::statusInternal);
}

ServicePtr service()
{
    Deadline deadline(callLimit);
    GError* raw = nullptr;
    // A shared instance, kept by libsecret until dropped after a lost connection.
    SecretService* instance = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline.cancellable(), &raw);
    if (!instance) {
        const bool expired = deadline.expired();
        const bool atRandom = raw && keyAgreementGlitch(raw);
        const bool keyExchange = atRandom || (raw && sessionGlitch(raw));
        g_clear_error(&raw);
        // Nothing answered: the next attempt starts from a fresh connection.
        if (expired)
            throw VaultError(VaultError::osStatus, VaultError::statusNotAvailable);
        throw ConnectionGone{VaultError(VaultError::osStatus,
                                        keyExchange ? VaultError::statusInternal : VaultError::statusNotAvailable),
                             atRandom};
    }
    return ServicePtr(instance);
}

// Runs `operation` on the shared connection. When its daemon turns out to be gone, or the session
// failed, drops that connection and tries once more on a fresh one; a failure that strikes fresh
// sessions at random gets fresh sessions until one goes through, for at most the call limit from
// the first such failure. Locked collections, dismissed prompts and a missing Secret Service never
// come here.
template <typename Operation>
auto withService(Operation operation)
{
    using Clock = std::chrono::steady_clock;
    bool reconnected = false;
    std::optional<Clock::time_point> giveUp;
    // The first retry at once; then a growing pause, so that a provider that fails every session
    // is not flooded with them.
    std::chrono::milliseconds pause{0};
    for (;;) {
        try {
            return operation(service().get());
        } catch (const ConnectionGone& gone) {
            secret_service_disconnect();
            if (!gone.atRandom) {
                if (reconnected)
                    throw gone.error;
                reconnected = true;
                continue;
            }
            if (!giveUp)
                giveUp = Clock::now() + callLimit;
            if (Clock::now() + pause >= *giveUp)
                throw gone.error;
            std::this_thread::sleep_for(pause);
            pause = std::min(std::max(pause * 2, std::chrono::milliseconds{10}), std::chrono::milliseconds{1000});
        }
    }
}

TablePtr attributes(const char* account)
{
    return TablePtr(secret_attributes_build(schema(), "service", serviceName, "account", account, nullptr));
}

const char* const servicePath = "/org/freedesktop/secrets";
const char* const serviceInterface = "org.freedesktop.Secret.Service";
const char* const collectionInterface = "org.freedesktop.Secret.Collection";

using VariantPtr = std::unique_ptr<GVariant, decltype(&g_variant_unref)>;

VariantPtr call(SecretService* service, const char* path, const char* interface, const char* method,
                GVariant* parameters, const GVariantType* replyType)
{
    Deadline deadline(callLimit);
    GError* raw = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(g_dbus_proxy_get_connection(G_DBUS_PROXY(service)),
                                                  g_dbus_proxy_get_name(G_DBUS_PROXY(service)), path, interface,
                                                  method, parameters, replyType, G_DBUS_CALL_FLAGS_NONE, -1,
                                                  deadline.cancellable(), &raw);
    if (!reply)
        fail(ErrorPtr(raw), deadline);
    return VariantPtr(reply, &g_variant_unref);
}

// A property read from the provider itself: the proxies' cached copies are only as fresh as the
// signals this thread has not been listening to.
VariantPtr property(SecretService* service, const char* path, const char* interface, const char* name)
{
    VariantPtr reply = call(service, path, "org.freedesktop.DBus.Properties", "Get",
                            g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"));
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    return VariantPtr(value, &g_variant_unref);
}

// The provider's non-persistent collection (gnome-keyring's "session"), gone with the daemon: an
// item there is never the vault. Empty where the provider has none or does not say.
std::string sessionCollection(SecretService* service)
{
    GError* raw = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(g_dbus_proxy_get_connection(G_DBUS_PROXY(service)),
                                                  g_dbus_proxy_get_name(G_DBUS_PROXY(service)), servicePath,
                                                  serviceInterface, "ReadAlias", g_variant_new("(s)", "session"),
                                                  G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, int(callLimit.count() * 1000),
                                                  nullptr, &raw);
    if (!reply) {
        g_clear_error(&raw);
        return {};
    }
    const gchar* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    std::string collection = g_str_equal(path, "/") ? std::string() : std::string(path);
    g_variant_unref(reply);
    return collection;
}

bool inCollection(SecretItem* item, const std::string& collection)
{
    if (collection.empty())
        return false;
    const std::string path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
    return path.size() > collection.size() && path.compare(0, collection.size(), collection) == 0
        && path[collection.size()] == '/';
}

// Unlocks, or fails as `locked`, every collection that could hold our item out of sight: the
// default one, where a first write creates it, and any locked one that lists no items at all.
// KeePassXC shows a locked database as an empty collection and its search skips it, so a missing
// item there is no proof of an empty vault; gnome-keyring and KWallet list locked items, which the
// search then sees and unlocks.
void unlockHidingCollections(SecretService* service, const std::string& session)
{
    const VariantPtr alias = call(service, servicePath, serviceInterface, "ReadAlias",
                                  g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"));
    const gchar* defaultPath = nullptr;
    g_variant_get(alias.get(), "(&o)", &defaultPath);

    const VariantPtr collections = property(service, servicePath, serviceInterface, "Collections");
    std::vector<std::string> hiding;
    GVariantIter iter;
    g_variant_iter_init(&iter, collections.get());
    const gchar* path = nullptr;
    while (g_variant_iter_next(&iter, "&o", &path)) {
        if (path == session)
            continue;
        if (!g_variant_get_boolean(property(service, path, collectionInterface, "Locked").get()))
            continue;
        if (g_str_equal(path, defaultPath)
            || g_variant_n_children(property(service, path, collectionInterface, "Items").get()) == 0)
            hiding.emplace_back(path);
    }
    if (hiding.empty())
        return;

    std::vector<const gchar*> paths;
    for (const std::string& each : hiding)
        paths.push_back(each.c_str());
    paths.push_back(nullptr);
    // The provider's own unlock prompt; dismissed or failed, the collection stays locked.
    Deadline deadline(promptLimit);
    GError* raw = nullptr;
    gchar** unlocked = nullptr;
    const gint count = secret_service_unlock_dbus_paths_sync(service, paths.data(), deadline.cancellable(),
                                                            &unlocked, &raw);
    g_strfreev(unlocked);
    if (count < 0 || raw)
        fail(ErrorPtr(raw), deadline);
    if (std::size_t(count) < hiding.size())
        throw VaultError(VaultError::locked);
}

// Every matching item of a persistent collection, once no collection that could hide one is locked.
ItemsPtr search(SecretService* service, const char* account, bool loadSecrets)
{
    const std::string session = sessionCollection(service);
    unlockHidingCollections(service, session);
    const int flags = SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
    Deadline deadline(promptLimit);
    GError* raw = nullptr;
    GList* found = secret_service_search_sync(service, schema(), attributes(account).get(), SecretSearchFlags(flags),
                                              deadline.cancellable(), &raw);
    if (raw) {
        g_list_free_full(found, g_object_unref);
        fail(ErrorPtr(raw), deadline);
    }
    GList* kept = nullptr;
    for (GList* node = found; node; node = node->next) {
        if (inCollection(SECRET_ITEM(node->data), session))
            g_object_unref(node->data);
        else
            kept = g_list_prepend(kept, node->data);
    }
    g_list_free(found);
    ItemsPtr items(g_list_reverse(kept));
    // Locked items stay visible to a search; one still locked means the unlock was refused.
    for (GList* node = items.get(); node; node = node->next) {
        if (secret_item_get_locked(SECRET_ITEM(node->data)))
            throw VaultError(VaultError::locked);
    }
    return items;
}

// The item the vault lives in when several match: the one written last; of two written in the
// same second (the times have no finer grain), the one with the greater path, whatever order the
// provider lists them in. Reads and writes both take it, and leave the others as they are.
SecretItem* newest(GList* items)
{
    auto later = [](SecretItem* a, SecretItem* b) {
        const guint64 ta = secret_item_get_modified(a);
        const guint64 tb = secret_item_get_modified(b);
        if (ta != tb)
            return ta > tb;
        return g_strcmp0(g_dbus_proxy_get_object_path(G_DBUS_PROXY(a)), g_dbus_proxy_get_object_path(G_DBUS_PROXY(b))) > 0;
    };
    SecretItem* item = SECRET_ITEM(items->data);
    for (GList* node = items->next; node; node = node->next) {
        if (later(SECRET_ITEM(node->data), item))
            item = SECRET_ITEM(node->data);
    }
    return item;
}

QByteArray secretOf(SecretItem* item)
{
    ValuePtr value(secret_item_get_secret(item));
    if (!value) {
        Deadline deadline(callLimit);
        GError* raw = nullptr;
        if (!secret_item_load_secret_sync(item, deadline.cancellable(), &raw))
            fail(ErrorPtr(raw), deadline);
        value.reset(secret_item_get_secret(item));
    }
    // An unlocked item whose secret cannot be had is a failure, never an empty vault; another
    // session may well get it.
    if (!value)
        throw ConnectionGone{VaultError(VaultError::osStatus, VaultError::statusInternal), true};
    gsize length = 0;
    const gchar* data = secret_value_get(value.get(), &length);
    return QByteArray(data, qsizetype(length));
}

std::optional<QByteArray> readFrom(SecretService* service, const char* account)
{
    const ItemsPtr items = search(service, account, true);
    if (!items)
        return std::nullopt;
    return secretOf(newest(items.get()));
}

// A new item in the default collection, never in place of one: the search before it found none,
// and an item written since by another client stays beside it.
void create(SecretService* service, const Item& target, SecretValue* value)
{
    GError* raw = nullptr;
    std::unique_ptr<SecretCollection, ObjectDeleter> collection;
    {
        Deadline deadline(callLimit);
        collection.reset(secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
                                                          deadline.cancellable(), &raw));
        if (raw)
            fail(ErrorPtr(raw), deadline);
    }
    if (!collection)
        throw VaultError(VaultError::osStatus, VaultError::statusInternal);
    Deadline deadline(promptLimit);
    std::unique_ptr<SecretItem, ObjectDeleter> item(secret_item_create_sync(collection.get(), schema(),
                                                                            attributes(target.account).get(), target.label,
                                                                            value, SECRET_ITEM_CREATE_NONE,
                                                                            deadline.cancellable(), &raw));
    if (!item)
        fail(ErrorPtr(raw), deadline);
}

void replace(SecretItem* item, SecretValue* value)
{
    GError* raw = nullptr;
    Deadline deadline(callLimit);
    if (!secret_item_set_secret_sync(item, value, deadline.cancellable(), &raw))
        fail(ErrorPtr(raw), deadline);
}

void updateIn(SecretService* service, const Item& target, const Update& update)
{
    const ItemsPtr items = search(service, target.account, false);
    SecretItem* item = items ? newest(items.get()) : nullptr;
    std::optional<QByteArray> current;
    if (item)
        current = secretOf(item);
    QByteArray bytes;
    try {
        bytes = update(current);
    } catch (...) {
        if (current)
            wipe(*current);
        throw;
    }
    const bool same = current && *current == bytes;
    if (current)
        wipe(*current);
    if (!same) {
        const ValuePtr value(secret_value_new(bytes.constData(), bytes.size(), contentType));
        if (item)
            replace(item, value.get());
        else
            create(service, target, value.get());
    }
    wipe(bytes);
}

}  // namespace

const Item vault{vaultAccount, vaultLabel};
const Item backupPassword{"backup-password", "Keldrin 备份密码"};

std::optional<QByteArray> read(const Item& item)
{
    return withService([&item](SecretService* service) { return readFrom(service, item.account); });
}

void write(const Item& item, const QByteArray& bytes, bool sawNothing)
{
    update(item, [&bytes, sawNothing](const std::optional<QByteArray>& current) {
        // An item where the caller saw none: one the load could not see, or another client's since.
        // Ours only if it already holds these very bytes (a first attempt that went through).
        if (sawNothing && current && *current != bytes)
            throw VaultError(VaultError::conflict);
        return bytes;
    });
}

void update(const Item& item, const Update& update)
{
    withService([&item, &update](SecretService* service) { updateIn(service, item, update); });
}

void remove(const Item& item)
{
    GError* raw = nullptr;
    ServicePtr secretService;
    {
        Deadline deadline(callLimit);
        secretService.reset(secret_service_get_sync(SECRET_SERVICE_NONE, deadline.cancellable(), &raw));
    }
    g_clear_error(&raw);
    if (!secretService)
        return;
    Deadline deadline(callLimit);
    secret_service_clear_sync(secretService.get(), schema(), attributes(item.account).get(), deadline.cancellable(), &raw);
    g_clear_error(&raw);
}

}  // namespace KeldrinCore::SecretStore

/*
 * Keeps one secret byte string in the Secret Service, in items matched by a service and an account
 * attribute, through blocking libsecret calls. Reading and writing both fetch the shared service
 * and then search for every match with an unlock attempt, so a locked item raises an exception
 * before a secret is returned or changed. Reading takes the most recently modified match; writing
 * updates all matches, or creates an item when there are none. GLib errors on these two paths
 * become VaultError, while remove() drops its errors.
 */
#include "SecretStore.h"

#include "VaultError.h"

#include <libsecret/secret.h>

#include <memory>

namespace KeldrinCore::SecretStore {

namespace {

// Serves as both the schema name and the "service" attribute. Changing this or accountName leaves
// items already stored unmatched, so read() would report no vault.
const char* const serviceName = KELDRIN_APP_ID;
const char* const accountName = "vault";
// Given to newly created items only; it plays no part in matching.
const char* const itemLabel = "Keldrin";

// Matches items by the two attributes alone, so that items made by other clients count.
const SecretSchema* schema()
{
    // Static because callers receive a pointer to it. The zeroed remainder of the attribute array
    // matters: libsecret stops at the first entry without a name.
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

// unique_ptr skips its deleter for a null pointer, so none of these deleters has to check for one.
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
// Drops the reference on each item as well as the list nodes, so an item pointer taken from the
// list must not outlive its ItemsPtr.
struct ItemsDeleter {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;
using TablePtr = std::unique_ptr<GHashTable, TableDeleter>;
using ValuePtr = std::unique_ptr<SecretValue, ValueDeleter>;
using ItemsPtr = std::unique_ptr<GList, ItemsDeleter>;
using ServicePtr = std::unique_ptr<SecretService, ObjectDeleter>;

// Tells a service that cannot be reached or does not answer from one that answered with an error.
// Codes are only unique within their domain, so the domain is compared first. The error must not
// be null.
bool isUnreachable(const GError* error)
{
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_DISCONNECTED:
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
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED)
        || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
}

// Maps a GLib error to a VaultError and never returns, so callers need no return after it. It owns
// the error, which is freed as the exception leaves. The error must not be null, because
// isUnreachable() dereferences it.
[[noreturn]] void fail(ErrorPtr error)
{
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
    // The session is what secrets are transferred through, so it is opened here for both read()
    // and write(). Whatever the error code, a failure is reported as statusNotAvailable.
    GError* raw = nullptr;
    // A shared instance; libsecret keeps it for the life of the process.
    SecretService* instance = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
    if (!instance) {
        g_clear_error(&raw);
        throw VaultError(VaultError::osStatus, VaultError::statusNotAvailable);
    }
    // The call handed over a reference of its own; ServicePtr drops that one and not the shared
    // instance.
    return ServicePtr(instance);
}

// Returns a new table on each call. Used as attributes().get() inside a call, the temporary lives
// until the whole expression ends, which covers the blocking call.
TablePtr attributes()
{
    return TablePtr(secret_attributes_build(schema(), "service", serviceName, "account", accountName,
                                            nullptr));
}

// Every matching item, after one attempt to unlock those that are locked.
ItemsPtr search(SecretService* service, bool loadSecrets)
{
    // Without SECRET_SEARCH_ALL a search stops at one match, and read() could not compare items
    // nor write() update them all. Secrets are loaded only on request, since write() has no use
    // for the old ones.
    const int flags = SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
    GError* raw = nullptr;
    ItemsPtr items(secret_service_search_sync(service, schema(), attributes().get(),
                                              SecretSearchFlags(flags), nullptr, &raw));
    // The error decides, not the list: an empty GList is a null pointer, so a null result without
    // an error simply means no match.
    if (raw)
        fail(ErrorPtr(raw));
    // Locked items stay visible to a search; one still locked means the unlock was refused.
    for (GList* node = items.get(); node; node = node->next) {
        if (secret_item_get_locked(SECRET_ITEM(node->data)))
            throw VaultError(VaultError::locked);
    }
    return items;
}

}  // namespace

std::optional<QByteArray> read()
{
    const ItemsPtr items = search(service().get(), true);
    if (!items)
        return std::nullopt;

    // Saves keep every match alike; should they differ, the latest write wins.
    SecretItem* item = SECRET_ITEM(items->data);
    // The comparison is strict, so on equal times the earlier item in the list stays: times 100,
    // 300, 300 select the second.
    for (GList* node = items->next; node; node = node->next) {
        if (secret_item_get_modified(SECRET_ITEM(node->data)) > secret_item_get_modified(item))
            item = SECRET_ITEM(node->data);
    }

    // Null when the search did not bring the secret along; it is then loaded for this item alone
    // before giving up.
    ValuePtr value(secret_item_get_secret(item));
    if (!value) {
        GError* raw = nullptr;
        if (!secret_item_load_secret_sync(item, nullptr, &raw))
            fail(ErrorPtr(raw));
        value.reset(secret_item_get_secret(item));
    }
    // An unlocked item whose secret cannot be had is a failure, never an empty vault.
    if (!value)
        throw VaultError(VaultError::osStatus, VaultError::statusInternal);
    // The explicit length keeps zero bytes inside the secret. QByteArray copies the data, which is
    // needed because the value is released on return. A zero-length secret gives an empty array,
    // which callers can tell from nullopt.
    gsize length = 0;
    const gchar* data = secret_value_get(value.get(), &length);
    return QByteArray(data, qsizetype(length));
}

void write(const QByteArray& bytes)
{
    // Holds the reference for the whole function, as the raw pointer below is used until the store
    // call.
    const ServicePtr owner = service();
    SecretService* secretService = owner.get();

    // Throws if a match stays locked, so a second item is not created beside one that merely could
    // not be opened.
    const ItemsPtr items = search(secretService, false);
    // The size is passed explicitly, so zero bytes in the data do not cut the secret short.
    const ValuePtr value(secret_value_new(bytes.constData(), bytes.size(), "text/plain"));
    GError* raw = nullptr;
    if (!items) {
        if (!secret_service_store_sync(secretService, schema(), attributes().get(), SECRET_COLLECTION_DEFAULT,
                                       itemLabel, value.get(), nullptr, &raw))
            fail(ErrorPtr(raw));
        return;
    }
    // Setting the secret on the existing item keeps its collection, label and attributes. All
    // matches receive the same value; the first failure throws, and items after it keep their old
    // secret.
    for (GList* node = items.get(); node; node = node->next) {
        if (!secret_item_set_secret_sync(SECRET_ITEM(node->data), value.get(), nullptr, &raw))
            fail(ErrorPtr(raw));
    }
}

void remove()
{
    GError* raw = nullptr;
    // No session is requested because deleting transfers no secret. This calls libsecret directly
    // instead of service(), which would throw.
    SecretService* secretService = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw);
    if (!secretService) {
        g_clear_error(&raw);
        return;
    }
    secret_service_clear_sync(secretService, schema(), attributes().get(), nullptr, &raw);
    g_clear_error(&raw);
    g_object_unref(secretService);
}

}  // namespace KeldrinCore::SecretStore

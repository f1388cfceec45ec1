/*
 * Drives the keyring from outside the program's own storage code. Item bytes are stored, listed
 * and replaced through libsecret, while the default collection is locked, unlocked and queried by
 * direct D-Bus calls that first resolve its object path from the "default" alias. A further part
 * works on sessions: one function closes the session libsecret holds, and an object filters
 * outgoing messages so that new sessions are requested with a key one byte short. Both routes
 * share the process's session bus connection, which is what lets that filter see libsecret's
 * traffic. Failures come back as false, null or an empty result, without the error text.
 */
#include "KeyringControl.h"

#include <gio/gio.h>
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <atomic>

namespace KeyringControl {

namespace {

const char* const bus = "org.freedesktop.secrets";
const char* const servicePath = "/org/freedesktop/secrets";
const char* const serviceInterface = "org.freedesktop.Secret.Service";

// Blocks for up to ten seconds and returns a reply the caller must unref, or null on any failure.
// A floating `parameters` is consumed by the call, so callers build it inline and never free it.
// No reply type is checked here, so each caller's unpacking format has to match what the method
// returns.
GVariant* call(GDBusConnection* connection, const char* interface, const char* method, GVariant* parameters)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(connection, bus, servicePath, interface, method, parameters,
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    g_clear_error(&error);
    return reply;
}

// GLib hands out one shared connection per process, with a new reference each time, so every
// caller drops its own reference when done.
GDBusConnection* session()
{
    return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
}

QByteArray defaultCollection(GDBusConnection* connection)
{
    GVariant* reply = call(connection, serviceInterface, "ReadAlias", g_variant_new("(s)", "default"));
    if (!reply)
        return {};
    const gchar* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    // "&o" only borrows the string from the reply, so it is copied before the reply is released.
    const QByteArray result(path);
    g_variant_unref(reply);
    return result;
}

}  // namespace

// The unused attribute slots stay zeroed, and the first null name ends the list for libsecret.
// With the DONT_MATCH_NAME flag a search goes by the attributes alone and ignores the schema name
// an item was stored under.
const SecretSchema* itemSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.freedesktop.Secret.Generic";
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {"tag", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

bool storeBytes(const char* account, const QByteArray& secret, const char* tag)
{
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr);
    if (!service)
        return false;
    GHashTable* attributes = secret_attributes_build(itemSchema(), "service", KELDRIN_APP_ID, "account", account, nullptr);
    // The table frees its keys and values with g_free, so both strings must be heap copies.
    // Searches in itemsOf and replaceBytes leave the tag out and therefore match items with or
    // without one.
    if (tag)
        g_hash_table_insert(attributes, g_strdup("tag"), g_strdup(tag));
    SecretValue* value = secret_value_new(secret.constData(), secret.size(), "application/octet-stream");
    const bool stored = secret_service_store_sync(service, itemSchema(), attributes, SECRET_COLLECTION_DEFAULT, account,
                                                  value, nullptr, nullptr);
    secret_value_unref(value);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    return stored;
}

QList<StoredItem> itemsOf(const char* account)
{
    QList<StoredItem> found;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr);
    if (!service)
        return found;
    GHashTable* attributes = secret_attributes_build(itemSchema(), "service", KELDRIN_APP_ID, "account", account, nullptr);
    // SECRET_SEARCH_ALL is needed to see duplicates, since a search otherwise stops at one match.
    // Secrets must be requested here, or the items would come back without their values.
    GList* items = secret_service_search_sync(
        service, itemSchema(), attributes,
        SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, nullptr);
    for (GList* node = items; node; node = node->next) {
        SecretItem* item = SECRET_ITEM(node->data);
        StoredItem stored{g_dbus_proxy_get_object_path(G_DBUS_PROXY(item)), secret_item_get_modified(item), {}};
        // An item whose secret was not loaded is still listed, with empty bytes. The explicit
        // length keeps secrets that contain zero bytes whole.
        if (SecretValue* value = secret_item_get_secret(item)) {
            gsize length = 0;
            const gchar* data = secret_value_get(value, &length);
            stored.secret = QByteArray(data, qsizetype(length));
            secret_value_unref(value);
        }
        found.append(stored);
    }
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    return found;
}

bool replaceBytes(const char* account, const QByteArray& secret)
{
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr);
    if (!service)
        return false;
    GHashTable* attributes = secret_attributes_build(itemSchema(), "service", KELDRIN_APP_ID, "account", account, nullptr);
    GList* items = secret_service_search_sync(service, itemSchema(), attributes,
                                              SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK), nullptr, nullptr);
    bool replaced = false;
    // Replaces only when exactly one item matches: none or two leave the keyring untouched and
    // return false. The old secret is never read, so the search does not load it.
    if (items && !items->next) {
        SecretValue* value = secret_value_new(secret.constData(), secret.size(), "application/octet-stream");
        replaced = secret_item_set_secret_sync(SECRET_ITEM(items->data), value, nullptr, nullptr);
        secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    return replaced;
}

bool lockDefaultCollection()
{
    GDBusConnection* connection = session();
    if (!connection)
        return false;
    const QByteArray collection = defaultCollection(connection);
    const gchar* paths[] = {collection.constData(), nullptr};
    GVariant* reply = collection.isEmpty()
        ? nullptr
        : call(connection, serviceInterface, "Lock", g_variant_new("(^ao)", paths));
    // True means the service answered the Lock call, not that the collection's state was read
    // back; defaultCollectionLocked asks for that.
    const bool locked = reply != nullptr;
    if (reply)
        g_variant_unref(reply);
    g_object_unref(connection);
    return locked;
}

// Hands the password over in the call itself, through an interface of gnome-keyring's own rather
// than the Secret Service standard, so no prompt has to be answered. The password must travel as a
// secret tied to a session, which is why one is opened first. An error reply from either call
// gives false.
bool unlockDefaultCollection(const QByteArray& password)
{
    GDBusConnection* connection = session();
    if (!connection)
        return false;
    bool unlocked = false;
    const QByteArray collection = defaultCollection(connection);
    GVariant* opened = collection.isEmpty()
        ? nullptr
        : call(connection, serviceInterface, "OpenSession", g_variant_new("(sv)", "plain", g_variant_new_string("")));
    if (opened) {
        GVariant* output = nullptr;
        const gchar* sessionPath = nullptr;
        g_variant_get(opened, "(v&o)", &output, &sessionPath);
        // A "plain" session encrypts nothing, so the parameters are an empty byte array and the
        // value is the password's bytes as they are.
        GVariant* parameters = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, 1);
        GVariant* value = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password.constData(),
                                                    gsize(password.size()), 1);
        GVariant* master = g_variant_new("(o@ay@ays)", sessionPath, parameters, value, "text/plain");
        GVariant* reply = call(connection, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                               "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", collection.constData(), master));
        unlocked = reply != nullptr;
        if (reply)
            g_variant_unref(reply);
        // `sessionPath` points into `opened`, so that reply has to outlive the building of
        // `master`.
        g_variant_unref(output);
        g_variant_unref(opened);
    }
    g_object_unref(connection);
    return unlocked;
}

bool defaultCollectionLocked()
{
    GDBusConnection* connection = session();
    if (!connection)
        return false;
    const QByteArray collection = defaultCollection(connection);
    // The service answers "/" for an alias that names no collection, so there is nothing to query.
    // False therefore covers both an unlocked collection and one whose state could not be read.
    GVariant* reply = collection.isEmpty() || collection == "/"
        ? nullptr
        : g_dbus_connection_call_sync(connection, bus, collection.constData(), "org.freedesktop.DBus.Properties", "Get",
                                      g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"),
                                      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    bool locked = false;
    if (reply) {
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        locked = g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
    }
    g_object_unref(connection);
    return locked;
}

// libsecret keeps one service object per process, so this closes the session that its other users
// here hold as well. The Close goes over that object's own connection, and the path belongs to the
// object, so it is released last.
bool closeOwnSession()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    g_clear_error(&error);
    if (!service)
        return false;
    const gchar* session = secret_service_get_session_dbus_path(service);
    GVariant* reply = session
        ? g_dbus_connection_call_sync(g_dbus_proxy_get_connection(G_DBUS_PROXY(service)), bus, session,
                                      "org.freedesktop.Secret.Session", "Close", nullptr, nullptr,
                                      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error)
        : nullptr;
    g_clear_error(&error);
    const bool closed = reply != nullptr;
    if (reply)
        g_variant_unref(reply);
    g_object_unref(service);
    return closed;
}

// Shared between the owning thread and GDBus's worker thread, hence the atomic counters.
// `connection` holds a reference that the destructor drops.
struct ShortKeySessions::State {
    GDBusConnection* connection = nullptr;
    guint filter = 0;
    std::atomic<int> remaining;
    std::atomic<int> shortened{0};
};

namespace {

// Runs on GDBus's worker thread for every message of the shared session connection, libsecret's too.
GDBusMessage* shortenKey(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data)
{
    // The filter owns `message` and must return one message: the same one to let it pass, or a
    // replacement after releasing the original.
    auto* state = static_cast<ShortKeySessions::State*>(data);
    if (incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL
        || g_strcmp0(g_dbus_message_get_interface(message), serviceInterface) != 0
        || g_strcmp0(g_dbus_message_get_member(message), "OpenSession") != 0)
        return message;
    GVariant* body = g_dbus_message_get_body(message);
    if (!body || !g_variant_is_of_type(body, G_VARIANT_TYPE("(sv)")))
        return message;
    const gchar* algorithm = nullptr;
    GVariant* input = nullptr;
    g_variant_get(body, "(&sv)", &algorithm, &input);
    GDBusMessage* result = message;
    gsize size = 0;
    const auto* key = g_variant_is_of_type(input, G_VARIANT_TYPE_BYTESTRING)
        ? static_cast<const guint8*>(g_variant_get_fixed_array(input, &size, 1))
        : nullptr;
    // The order of the tests matters: a "plain" request carries a string instead of bytes and must
    // not use up the count. With a count of 2, fetch_sub yields 2, 1, 0, so the first two keyed
    // requests are altered and later ones pass unchanged.
    if (key && size > 1 && state->remaining.fetch_sub(1) > 0) {
        // A message on its way out may be locked against changes, so the body is replaced on a
        // copy. The first byte is dropped, so a key of 128 bytes leaves as 127. `algorithm` still
        // points into the original, which is why that is released only after the new body is
        // built.
        GDBusMessage* copy = g_dbus_message_copy(message, nullptr);
        if (copy) {
            GVariant* shorter = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, key + 1, size - 1, 1);
            g_dbus_message_set_body(copy, g_variant_new("(sv)", algorithm, shorter));
            g_object_unref(message);
            result = copy;
            ++state->shortened;
        }
    }
    g_variant_unref(input);
    return result;
}

}  // namespace

ShortKeySessions::ShortKeySessions(int count) : m_state(new State)
{
    // Set before the filter is added, because the worker thread may read it from then on.
    m_state->remaining = count;
    // libsecret's connection is this same shared one.
    m_state->connection = session();
    if (m_state->connection)
        m_state->filter = g_dbus_connection_add_filter(m_state->connection, shortenKey, m_state,
                                                       [](gpointer state) { delete static_cast<State*>(state); });
    // Drops libsecret's cached service, so its next use opens a new session and that request
    // passes the filter. Done before the filter was in place, a new session could slip by
    // unaltered.
    secret_service_disconnect();
}

ShortKeySessions::~ShortKeySessions()
{
    // The filter may still be running on the worker thread: GDBus frees its state once it is done.
    if (m_state->connection) {
        // Copied out first, because removing the filter may free the state at once.
        GDBusConnection* connection = m_state->connection;
        g_dbus_connection_remove_filter(connection, m_state->filter);
        g_object_unref(connection);
    } else {
        // Without a connection no filter was added, so nothing else would free the state.
        delete m_state;
    }
}

// Counts requests actually altered so far, which stays below the requested count until enough
// keyed sessions have been opened.
int ShortKeySessions::shortened() const { return m_state->shortened; }

}  // namespace KeyringControl

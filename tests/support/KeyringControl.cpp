#include "KeyringControl.h"

#include <gio/gio.h>

namespace KeyringControl {

namespace {

const char* const bus = "org.freedesktop.secrets";
const char* const servicePath = "/org/freedesktop/secrets";
const char* const serviceInterface = "org.freedesktop.Secret.Service";

GVariant* call(GDBusConnection* connection, const char* interface, const char* method, GVariant* parameters)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(connection, bus, servicePath, interface, method, parameters,
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    g_clear_error(&error);
    return reply;
}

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
    const QByteArray result(path);
    g_variant_unref(reply);
    return result;
}

}  // namespace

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
    const bool locked = reply != nullptr;
    if (reply)
        g_variant_unref(reply);
    g_object_unref(connection);
    return locked;
}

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
        GVariant* parameters = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, 1);
        GVariant* value = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password.constData(),
                                                    gsize(password.size()), 1);
        GVariant* master = g_variant_new("(o@ay@ays)", sessionPath, parameters, value, "text/plain");
        GVariant* reply = call(connection, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                               "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", collection.constData(), master));
        unlocked = reply != nullptr;
        if (reply)
            g_variant_unref(reply);
        g_variant_unref(output);
        g_variant_unref(opened);
    }
    g_object_unref(connection);
    return unlocked;
}

}  // namespace KeyringControl

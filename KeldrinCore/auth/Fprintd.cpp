/*
 * Asks the fingerprint daemon over D-Bus whether the default reader has a finger enrolled for a
 * user, treating each failure as no. It opens a private system bus connection, obtains the default
 * device's path, lists the fingers on that device and closes the connection. Each of the two
 * queries waits 500 ms at most, so together they take up to a second.
 */
#include "Fprintd.h"

#include <gio/gio.h>

#include <memory>

namespace KeldrinCore::Fprintd {

namespace {

// The GUI thread asks this while building a view: never wait long for the daemon.
constexpr int callTimeoutMs = 500;

struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantDeleter {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using ConnectionPtr = std::unique_ptr<GDBusConnection, ObjectDeleter>;
using VariantPtr = std::unique_ptr<GVariant, VariantDeleter>;

// Null stands for any failure, including a reply whose type differs from replyType, so a caller
// may unpack a non-null reply without checking its shape. Floating parameters are consumed by the
// call.
VariantPtr call(GDBusConnection* connection, const char* path, const char* interface, const char* method,
                GVariant* parameters, const char* replyType)
{
    GError* error = nullptr;
    VariantPtr reply(g_dbus_connection_call_sync(connection, "net.reactivated.Fprint", path, interface, method,
                                                 parameters, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                                 callTimeoutMs, nullptr, &error));
    g_clear_error(&error);
    return reply;
}

}  // namespace

bool hasEnrolledFingers(const QByteArray& user)
{
    if (user.isEmpty())
        return false;
    GError* error = nullptr;
    // A private connection each time: nothing is cached, and closing it cannot end the process.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (!address) {
        g_clear_error(&error);
        return false;
    }
    // A connection made from an address has to be told that a message bus is at the other end, so
    // that GDBus registers with it before sending anything else.
    ConnectionPtr connection(g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                             | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    g_free(address);
    if (!connection) {
        g_clear_error(&error);
        return false;
    }

    // Stays false unless both queries succeed and the list has an entry.
    bool enrolled = false;
    const VariantPtr device = call(connection.get(), "/net/reactivated/Fprint/Manager",
                                   "net.reactivated.Fprint.Manager", "GetDefaultDevice", nullptr, "(o)");
    if (device) {
        // The "&" in the format borrows the string from the reply, so device must stay alive while
        // the path is used.
        const gchar* devicePath = nullptr;
        g_variant_get(device.get(), "(&o)", &devicePath);
        const VariantPtr fingers = call(connection.get(), devicePath, "net.reactivated.Fprint.Device",
                                        "ListEnrolledFingers", g_variant_new("(s)", user.constData()), "(as)");
        if (fingers) {
            // Child 0 of the "(as)" tuple is the array itself; it comes as a new reference that
            // has to be released here.
            GVariant* list = g_variant_get_child_value(fingers.get(), 0);
            enrolled = g_variant_n_children(list) > 0;
            g_variant_unref(list);
        }
    }
    g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    return enrolled;
}

}  // namespace KeldrinCore::Fprintd

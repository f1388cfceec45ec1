// A stand-in for the fingerprint daemon on a test bus: one default device that lists the fingers
// given on the command line for the user given first. Usage: fake_fprintd BUS_ADDRESS USER [FINGER...]
#include <gio/gio.h>

#include <cstdio>
#include <cstring>

namespace {

// GDBus checks incoming calls against this description before they reach handle. The order of the
// interfaces matters, as main picks them by index: 0 is the manager, 1 the device.
const char* const introspection = R"(<node>
  <interface name="net.reactivated.Fprint.Manager">
    <method name="GetDefaultDevice"><arg type="o" direction="out"/></method>
  </interface>
  <interface name="net.reactivated.Fprint.Device">
    <method name="ListEnrolledFingers"><arg type="s" direction="in"/><arg type="as" direction="out"/></method>
  </interface>
</node>)";

int fingerCount = 0;
char** fingers = nullptr;
const char* enrolledUser = nullptr;

// Serves both objects. An admitted call that is not GetDefaultDevice must be ListEnrolledFingers,
// so the rest of the function reads its one string without another check.
void handle(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
            GDBusMethodInvocation* invocation, gpointer)
{
    if (std::strcmp(method, "GetDefaultDevice") == 0) {
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(o)", "/net/reactivated/Fprint/Device/0"));
        return;
    }
    const char* user = nullptr;
    // "&s" borrows the string from parameters, so it must not be freed.
    g_variant_get(parameters, "(&s)", &user);
    // Another user, or an empty finger list, is answered with a D-Bus error and not with an empty
    // array.
    if (std::strcmp(user, enrolledUser) != 0 || fingerCount == 0) {
        g_dbus_method_invocation_return_dbus_error(invocation, "net.reactivated.Fprint.Error.NoEnrolledPrints",
                                                   "no prints");
        return;
    }
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (int i = 0; i < fingerCount; ++i)
        g_variant_builder_add(&builder, "s", fingers[i]);
    // Building the "(as)" value uses up the builder, and returning it uses up the invocation, so
    // neither is released here.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &builder));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    enrolledUser = argv[2];
    // The fingers are used in place from argv. With five arguments in argc the count is 2; with
    // three it is 0 and the list is not read.
    fingers = argv + 3;
    fingerCount = argc - 3;

    GError* error = nullptr;
    // The message bus flag makes GLib introduce itself to the bus, which must happen before a name
    // can be requested.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        argv[1],
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                             | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection)
        return 1;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, &error);
    const GDBusInterfaceVTable vtable{handle, nullptr, nullptr, {}};
    // Both objects are registered before the name is requested, so a client that sees the name
    // also finds them.
    g_dbus_connection_register_object(connection, "/net/reactivated/Fprint/Manager", node->interfaces[0], &vtable,
                                      nullptr, nullptr, &error);
    g_dbus_connection_register_object(connection, "/net/reactivated/Fprint/Device/0", node->interfaces[1],
                                      &vtable, nullptr, nullptr, &error);
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "net.reactivated.Fprint", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply)
        return 1;
    g_variant_unref(reply);
    // Printed once the bus has answered the name request, and flushed because output to a pipe is
    // buffered and the loop below does not end by itself.
    std::printf("ready\n");
    std::fflush(stdout);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    return 0;
}

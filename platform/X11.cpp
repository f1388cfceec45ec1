/*
 * Talks to the X server over the connection Qt already holds, to put a window on one or all
 * desktops, ring the bell and bring a window to the front. The public functions fetch the
 * connection anew on each call and do nothing without one, so they may be called on any platform.
 * Requests to the window manager travel as client messages to the root window. Messages are only
 * queued, so setSticky, bell and activate end with a flush.
 */
#include "X11.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QString>
#include <QtGui/qguiapplication_platform.h>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

namespace Platform::X11 {

namespace {

// Null before the application object exists and on platforms other than X11. Qt owns the
// connection, so callers must not close it.
xcb_connection_t* connection()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

// Waits for a round trip to the server. The atom is created if nobody has named it yet, and a
// failed request gives XCB_ATOM_NONE. The reply is heap memory that belongs to the caller, hence
// the free.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// Uses the first screen's root. Nothing is flushed here, so a caller can queue several messages
// and send them together.
void sendToRoot(xcb_connection_t* c, const xcb_client_message_event_t& event, uint32_t mask)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_send_event(c, 0, screen->root, mask, reinterpret_cast<const char*>(&event));
}

// Startup notification's "remove" message: the launcher stops its busy cursor for this launch.
void endLaunchFeedback(xcb_connection_t* c, xcb_window_t window, const QByteArray& startupId)
{
    QByteArray message = "remove: ID=\"";
    for (const char ch : startupId) {
        if (ch == '"' || ch == '\\')
            message += '\\';
        message += ch;
    }
    message += "\"";
    // The terminating zero is part of the message and tells the reader where the text ends. An id
    // of 20 plain characters gives 12 + 20 + 1 + 1 = 34 bytes, so two messages of 20 and 14 bytes.
    message += '\0';
    const xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(c, "_NET_STARTUP_INFO");
    // The text goes out in pieces of 20 bytes, the first marked as the beginning.
    for (qsizetype at = 0; at < message.size(); at += 20) {
        // Zeroed for each piece, so the unused tail of a short last piece holds zeros and not
        // bytes of the piece before.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + at, size_t(std::min<qsizetype>(20, message.size() - at)));
        sendToRoot(c, event, XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
}

}  // namespace

bool available() { return connection() != nullptr; }

void setSticky(QWindow* window, bool sticky)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
    // EWMH: a mapped window asks the window manager through the root window; 0xFFFFFFFF is every
    // desktop. An unmapped one just carries the property until it is mapped.
    const uint32_t all = 0xFFFFFFFFu;
    // Stays 0, the first desktop, when the window manager does not publish the current one.
    uint32_t current = 0;
    if (!sticky) {
        const xcb_atom_t currentAtom = atom(c, "_NET_CURRENT_DESKTOP");
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, currentAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        // A missing property still yields a reply, but with length 0, so the length is checked
        // before four bytes are read.
        if (reply && xcb_get_property_value_length(reply) >= 4)
            current = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        free(reply);
    }
    const uint32_t value = sticky ? all : current;
    if (window->isVisible()) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = desktop;
        event.data.data32[0] = value;
        event.data.data32[1] = 1;  // sent on behalf of an application
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &value);
    }
    xcb_flush(c);
}

void bell()
{
    if (xcb_connection_t* c = connection()) {
        xcb_bell(c, 0);
        xcb_flush(c);
    }
}

void activate(QWindow* window, const QString& startupId)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    uint32_t timestamp = XCB_CURRENT_TIME;
    if (!startupId.isEmpty()) {
        const QByteArray token = startupId.toUtf8();
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_STARTUP_ID"), atom(c, "UTF8_STRING"), 8,
                            uint32_t(token.size()), token.constData());
        // The launcher's time of the click, which focus-stealing prevention weighs.
        static const QRegularExpression time(QStringLiteral("_TIME([0-9]+)$"));
        // An id ending in _TIME123 gives 123. Without that ending the timestamp stays
        // XCB_CURRENT_TIME, and digits too large for 32 bits give 0, which is the same value.
        if (const auto match = time.match(startupId); match.hasMatch())
            timestamp = match.captured(1).toUInt();
        endLaunchFeedback(c, id, token);
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = atom(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1;  // on behalf of an application
    event.data.data32[1] = timestamp;
    sendToRoot(c, event, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    xcb_flush(c);
}

}  // namespace Platform::X11

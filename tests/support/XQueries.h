#pragma once

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// What the tests ask an X server about windows, the way a window manager sees them.
namespace XQueries {

inline xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

inline bool viewable(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return result;
}

// The raw bytes of a property, whatever its type; empty when the window has none.
inline QByteArray property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    QByteArray value;
    if (reply)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

// The data of the client messages of `type` about `window`, as a window manager received them.
inline QList<QList<uint32_t>> requests(const std::vector<xcb_client_message_event_t>& messages, xcb_atom_t type,
                                       xcb_window_t window)
{
    QList<QList<uint32_t>> found;
    for (const xcb_client_message_event_t& message : messages) {
        if (message.type == type && message.window == window)
            found.append(QList<uint32_t>(message.data.data32, message.data.data32 + 5));
    }
    return found;
}

}  // namespace XQueries

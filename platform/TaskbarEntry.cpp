// SPDX-License-Identifier: MIT
#include "TaskbarEntry.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace naksuri {

namespace {

// Adds the skip-taskbar and skip-pager atoms to a window's _NET_WM_STATE over Qt's own X11
// connection. The two helpers each make a blocking round trip: one turns names into atoms, the
// other tells whether the window is mapped. That answer picks the path: a client message to the
// root window, or a direct merge into the property. Off X11, or before the widget has a native
// window, nothing happens, so a caller has to come after creation.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool isMapped(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    // An unviewable window, mapped under an unmapped ancestor, counts as mapped too; a failed
    // reply counts as unmapped.
    const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return mapped;
}

} // namespace

void leaveOutOfTaskbar(QWidget& window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Tested before winId() below, which would otherwise create the native window as a side
    // effect.
    if (!x11 || !window.testAttribute(Qt::WA_WState_Created))
        return;
    xcb_connection_t* connection = x11->connection();
    // The X window shown now, should Qt's backend have made a new one behind the widget's back.
    const QWindow* handle = window.windowHandle();
    const auto id = xcb_window_t(handle && handle->handle() ? handle->winId() : window.winId());
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const std::array<xcb_atom_t, 2> wanted{internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                           internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE || wanted[0] == XCB_ATOM_NONE || wanted[1] == XCB_ATOM_NONE)
        return;

    if (isMapped(connection, id)) {
        // A mapped window's state belongs to the window manager: ask it.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        // Names the window to change, while the event itself is sent to the root.
        message.window = id;
        message.type = state;
        message.data.data32[0] = 1; // _NET_WM_STATE_ADD
        message.data.data32[1] = wanted[0];
        message.data.data32[2] = wanted[1];
        message.data.data32[3] = 1; // from a normal application
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        // Before mapping the window owns the property. Qt merges its own
        // states (stay-on-top) into what it finds there when it maps.
        std::vector<xcb_atom_t> atoms;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024),
            nullptr);
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* value = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The length is in bytes and each atom takes four: 8 bytes give 2 atoms.
            atoms.assign(value, value + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        // Only missing atoms are appended, so a repeated call adds no duplicates and states
        // already read are written back.
        for (xcb_atom_t atom : wanted) {
            if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
                atoms.push_back(atom);
        }
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.data());
    }
    // Neither request above waits for a reply, so without a flush it could sit in xcb's output
    // buffer.
    xcb_flush(connection);
}

} // namespace naksuri

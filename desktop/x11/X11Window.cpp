// SPDX-License-Identifier: MIT
#include "X11Window.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace naksuri::x11 {

namespace {

// Reads window properties, states and geometry from the X server and sends it requests, over the
// xcb connection Qt already holds. A read waits for its answer and holds it in an XReply, which
// frees it; a failed read becomes an empty or neutral value. State changes go out as client
// messages to the root window or as a property written on the window itself. The only thing kept
// between calls is the table of atoms in atom(). readEvent() just decodes an event already
// received.
template <typename Reply> using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb hands out replies as malloc'd memory that the caller must free. A failed request gives null,
// so callers test the result before using it.
template <typename Reply> XReply<Reply> reply(Reply* raw)
{
    return XReply<Reply>(raw, &std::free);
}

// Null before the application object exists. The connection stays Qt's: nothing here may close it.
xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

const xcb_screen_t* rootScreen(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
}

// A property's 32-bit values, from a request already sent: a caller that
// needs several properties sends every request before reading the first
// answer, and waits for the server once.
std::vector<std::uint32_t> values32(xcb_connection_t* connection, xcb_get_property_cookie_t asked,
                                    Atom type)
{
    const auto answer = reply(xcb_get_property_reply(connection, asked, nullptr));
    // An unset property answers with format 0, one of another type with its real type and no
    // values; both end here as empty.
    if (!answer || answer->format != 32 || answer->type != type)
        return {};
    const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(answer.get()));
    // The length is in bytes: 16 bytes give four values, copied out before the reply is freed.
    return {value, value + xcb_get_property_value_length(answer.get()) / 4};
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, WindowId window, Atom property,
                                      Atom type, std::uint32_t count)
{
    return xcb_get_property(connection, 0, window, property, type, 0, count);
}

// A window's property of 32-bit values of the given type; empty when it is
// unset or of another type.
std::vector<std::uint32_t> values32(xcb_connection_t* connection, WindowId window, Atom property,
                                    Atom type, std::uint32_t count)
{
    return values32(connection, askProperty(connection, window, property, type, count), type);
}

// WM_STATE says normal or iconic: a window manager manages the window. It
// removes the property, or sets it to withdrawn, once it lets the window go.
bool managedState(const std::vector<std::uint32_t>& wmState)
{
    constexpr std::uint32_t withdrawn = 0;
    return !wmState.empty() && wmState.front() != withdrawn;
}

xcb_map_state_t mapState(xcb_connection_t* connection, WindowId window)
{
    const auto attributes = reply(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes ? xcb_map_state_t(attributes->map_state) : XCB_MAP_STATE_UNMAPPED;
}

// A mapped window's state belongs to the window manager: ask it, two states
// to a client message.
void askForStates(xcb_connection_t* x, WindowId window, Atom property,
                  const std::vector<Atom>& states, bool add)
{
    // Three states make two messages: the first carries states 0 and 1, the second state 2 and a 0
    // for no second state.
    for (std::size_t first = 0; first < states.size(); first += 2) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = property;
        message.data.data32[0] = add ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
        message.data.data32[1] = states[first];
        message.data.data32[2] = first + 1 < states.size() ? states[first + 1] : 0;
        message.data.data32[3] = 1; // from a normal application
        // Goes to the root window, where the window manager listens with these masks;
        // message.window says which window is meant. The caller flushes.
        xcb_send_event(x, 0, rootScreen(x)->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
}

// A withdrawn window's state is its own property. Qt merges its own states
// (stay-on-top) into what it finds there when it maps the window.
void writeStates(xcb_connection_t* x, WindowId window, Atom property,
                 const std::vector<Atom>& states)
{
    // Starts from what is already there, because the write below replaces the whole property;
    // states found here are not added twice.
    std::vector<Atom> atoms = values32(x, window, property, XCB_ATOM_ATOM, 1024);
    for (Atom state : states) {
        if (std::find(atoms.begin(), atoms.end(), state) == atoms.end())
            atoms.push_back(state);
    }
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                        std::uint32_t(atoms.size()), atoms.data());
}

// The atoms of the names the server knows.
std::vector<Atom> knownAtoms(std::initializer_list<const char*> names)
{
    std::vector<Atom> atoms;
    for (const char* name : names) {
        if (const Atom known = atom(name); known != XCB_ATOM_NONE)
            atoms.push_back(known);
    }
    return atoms;
}

} // namespace

bool available()
{
    return connection() != nullptr;
}

Atom atom(const char* name)
{
    xcb_connection_t* x = connection();
    if (!x)
        return XCB_ATOM_NONE;
    static QHash<QByteArray, Atom> known;
    const QByteArray key(name);
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    // The 0 lets the server create an atom for a name it has not seen, so XCB_ATOM_NONE means the
    // request failed.
    const auto answer = reply(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, std::uint16_t(key.size()), key.constData()), nullptr));
    const Atom value = answer ? answer->atom : Atom(XCB_ATOM_NONE);
    // A failure is not remembered, so the next call asks again.
    if (value != XCB_ATOM_NONE)
        known.insert(key, value);
    return value;
}

QSize rootSize()
{
    xcb_connection_t* x = connection();
    if (!x)
        return {};
    const xcb_screen_t* root = rootScreen(x);
    return {root->width_in_pixels, root->height_in_pixels};
}

bool windowManagerRuns()
{
    xcb_connection_t* x = connection();
    return x &&
           !values32(x, rootScreen(x)->root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1)
                .empty();
}

std::optional<QMargins> frameExtents(WindowId window)
{
    xcb_connection_t* x = connection();
    const Atom wmState = atom("WM_STATE");
    if (!x || !window || wmState == XCB_ATOM_NONE)
        return std::nullopt;
    // Both requests go out before either answer is read, so the server is waited for once when the
    // atoms are already known.
    const auto askedState = askProperty(x, window, wmState, wmState, 1);
    const auto askedExtents =
        askProperty(x, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    const bool managed = managedState(values32(x, askedState, wmState));
    // QMargins takes left, top, right, bottom, so the middle values swap: 4, 6, 24, 5 becomes
    // QMargins(4, 24, 6, 5).
    const std::vector<std::uint32_t> value = values32(x, askedExtents, XCB_ATOM_CARDINAL);
    if (!managed || value.size() != 4)
        return std::nullopt;
    // Stored left, right, top, bottom.
    return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
}

WindowId windowOf(const QWidget& widget)
{
    if (!widget.testAttribute(Qt::WA_WState_Created))
        return 0;
    // The X window that stands for the widget now: should Qt's backend ever
    // make a new one behind the widget's back, internalWinId() names the old.
    const QWindow* handle = widget.windowHandle();
    // handle->handle() is tested first because QWindow::winId() would create a native window where
    // there is none.
    return WindowId(handle && handle->handle() ? handle->winId() : widget.internalWinId());
}

QRect viewableClientRect(WindowId window)
{
    xcb_connection_t* x = connection();
    if (!x || !window || mapState(x, window) != XCB_MAP_STATE_VIEWABLE)
        return {};
    return clientRect(window);
}

QRect clientRect(WindowId window)
{
    xcb_connection_t* x = connection();
    if (!x || !window)
        return {};
    // The geometry's own x and y are relative to the parent, which may be the window manager's
    // frame. So only the size comes from it, and the corner from translating the client's 0,0 to
    // the root: a client at 4,24 in a borderless frame at 100,50 gives 104,74.
    const auto geometry = reply(xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
    const auto origin = reply(xcb_translate_coordinates_reply(
        x, xcb_translate_coordinates(x, window, rootScreen(x)->root, 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

bool isManaged(WindowId window)
{
    xcb_connection_t* x = connection();
    if (!x || !window)
        return false;
    const Atom wmState = atom("WM_STATE");
    return wmState != XCB_ATOM_NONE && managedState(values32(x, window, wmState, wmState, 1));
}

void requestClientPosition(WindowId window, QPoint clientTopLeft)
{
    xcb_connection_t* x = connection();
    if (!x || !window)
        return;
    // The values must follow the order of the mask bits, x before y. A negative coordinate
    // survives the unsigned cast: the server reads the low 16 bits as signed, so -10 arrives as
    // -10.
    const std::uint32_t position[] = {std::uint32_t(clientTopLeft.x()),
                                      std::uint32_t(clientTopLeft.y())};
    xcb_configure_window(x, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    // xcb buffers requests; without the flush the move could wait until something else is sent.
    xcb_flush(x);
}

void addWindowStates(WindowId window, std::initializer_list<const char*> states)
{
    xcb_connection_t* x = connection();
    const Atom property = atom("_NET_WM_STATE");
    if (!x || !window || property == XCB_ATOM_NONE)
        return;
    const std::vector<Atom> wanted = knownAtoms(states);
    // Mapped but unviewable windows, as when minimised inside an unmapped frame, also go through
    // the window manager; only an unmapped one has its property written.
    if (mapState(x, window) != XCB_MAP_STATE_UNMAPPED)
        askForStates(x, window, property, wanted, true);
    else
        writeStates(x, window, property, wanted);
    xcb_flush(x);
}

void requestWindowStates(WindowId window, bool on, std::initializer_list<const char*> states)
{
    xcb_connection_t* x = connection();
    const Atom property = atom("_NET_WM_STATE");
    if (!x || !window || property == XCB_ATOM_NONE)
        return;
    askForStates(x, window, property, knownAtoms(states), on);
    xcb_flush(x);
}

Event readEvent(const void* message)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event made with SendEvent, as window managers do for ConfigureNotify.
    // Clearing it lets both kinds match: 150 & 0x7f is 22, XCB_CONFIGURE_NOTIFY.
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY:
        // `window` is the window that changed; the struct's `event` field names the one the notice
        // was selected on, which may be its parent.
        return {Event::Kind::Configured,
                reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window};
    case XCB_MAP_NOTIFY:
        return {Event::Kind::Mapped,
                reinterpret_cast<const xcb_map_notify_event_t*>(event)->window};
    case XCB_REPARENT_NOTIFY:
        return {Event::Kind::Reparented,
                reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window};
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        return {Event::Kind::PropertyChanged, property->window, property->atom};
    }
    default:
        return {};
    }
}

} // namespace naksuri::x11

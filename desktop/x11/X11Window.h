// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <initializer_list>
#include <optional>

class QWidget;

namespace naksuri::x11 {

// The program's one door to the X server: what the window manager records for
// a window (atoms, properties, frame extents, geometry) and what the program
// asks of it (moves, window states). Every call goes over Qt's own connection
// and does nothing, or answers "nothing known", when the program does not run
// on X11 (Wayland, no display).

using WindowId = std::uint32_t;
using Atom = std::uint32_t;

// Whether the program runs on an X server.
bool available();

// An atom by name, asked of the server once and then remembered; 0 when there
// is no X server or the server refuses the name.
Atom atom(const char* name);

// The root window's size in the server's pixels; null without X.
QSize rootSize();

// Whether a window manager announces itself (_NET_SUPPORTING_WM_CHECK).
bool windowManagerRuns();

// _NET_FRAME_EXTENTS: the window manager's frame around a client; unset until
// the window manager has framed the window, and again once it has let the
// window go: a withdrawn window keeps whatever was written last (openbox
// writes zero extents as it lets go of a window closed while minimised).
std::optional<QMargins> frameExtents(WindowId window);

// The X window that shows a top-level widget now; 0 before it has one.
WindowId windowOf(const QWidget& widget);

// The client rectangle on the screen, also while the window is unmapped (a
// window manager leaves a minimised window where it stood); null when the
// server has no such window.
QRect clientRect(WindowId window);

// The client rectangle on the screen while the window is viewable; null
// otherwise (unmapped, or mapped inside an unmapped frame as when minimised).
QRect viewableClientRect(WindowId window);

// Whether a window manager has taken the window over: it has set WM_STATE to
// normal or iconic, and not yet removed it or set it to withdrawn.
bool isManaged(WindowId window);

// Asks for the client's top-left corner at `clientTopLeft`, as a program moves
// its own window: the window manager decides what it does with the request.
void requestClientPosition(WindowId window, QPoint clientTopLeft);

// Adds states to _NET_WM_STATE: by asking the window manager while the window
// is mapped (the state is the window manager's then), by writing the property
// while it is withdrawn (the state is the window's own then). Names the server
// does not know are left out.
void addWindowStates(WindowId window, std::initializer_list<const char*> states);

// Asks the window manager to add (on) or remove states of a managed window.
void requestWindowStates(WindowId window, bool on, std::initializer_list<const char*> states);

// An event as the window's placement needs it: which window it is about and
// what happened to that window.
struct Event
{
    enum class Kind
    {
        Other,
        Configured, // moved or resized (ConfigureNotify)
        Mapped,
        Reparented, // taken into (or out of) a window manager's frame
        PropertyChanged,
    };
    Kind kind = Kind::Other;
    WindowId window = 0;
    Atom property = 0; // for PropertyChanged
};

// Reads one event from the native event filter's message (an xcb event).
Event readEvent(const void* message);

} // namespace naksuri::x11

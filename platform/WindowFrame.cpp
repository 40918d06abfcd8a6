// SPDX-License-Identifier: MIT
#include "WindowFrame.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace naksuri {

namespace {

// Waits for the window manager to frame a window. A window hidden meanwhile
// stops the wait: whoever shows it again places it again, and a poll left
// running for a hidden window would only burn wake-ups until it gave up.
class FramePoll : public QTimer
{
public:
    explicit FramePoll(QWidget& window) : QTimer(&window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            stop();
        return QTimer::eventFilter(watched, event);
    }
};

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// _NET_FRAME_EXTENTS: left, right, top, bottom. Null when unset.
QMargins netFrameExtents(xcb_connection_t* connection, xcb_window_t window)
{
    static constexpr char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
    if (!atom)
        return {};
    const xcb_atom_t extentsAtom = atom->atom;
    std::free(atom);
    if (extentsAtom == XCB_ATOM_NONE)
        return {};

    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, extentsAtom, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    QMargins extents;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        extents = QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
    }
    std::free(reply);
    return extents;
}

// The client size as the X server has it; empty off X11 or while the window
// is not shown.
QSize nativeClientSize(xcb_connection_t* connection, const QWidget& window)
{
    if (!connection || !window.testAttribute(Qt::WA_WState_Created) || !window.isVisible())
        return {};
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(
        connection, xcb_get_geometry(connection, xcb_window_t(window.winId())), nullptr);
    const QSize size = reply ? QSize(reply->width, reply->height) : QSize();
    std::free(reply);
    return size;
}

} // namespace

QMargins frameMargins(const QWidget& window)
{
    if (!window.testAttribute(Qt::WA_WState_Created) || !window.isVisible())
        return {};
    if (xcb_connection_t* connection = x11Connection()) {
        const QMargins extents = netFrameExtents(connection, xcb_window_t(window.winId()));
        if (!extents.isNull())
            return extents;
    }
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

QMargins plannedFrameMargins(const QWidget& window, const QWidget& framedSibling)
{
    const QMargins own = frameMargins(window);
    return own.isNull() ? frameMargins(framedSibling) : own;
}

QRect outerGeometry(const QWidget& window, QMargins frame)
{
    QRect client = window.geometry();
    // A window manager may give a window another size than it asked for
    // (KWin never makes a framed window lower than its frame): the size that
    // counts is the one on screen, which Qt's fixed-size widget does not take.
    const QSize native = nativeClientSize(x11Connection(), window);
    if (native.isValid())
        client.setSize(native);
    return client.marginsAdded(frame);
}

void moveOuterFrameTo(QWidget& window, QPoint frameTopLeft, QMargins frame)
{
    window.setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), window.size()));
}

namespace {

// The client rectangle as the X server has it, in screen coordinates; null off
// X11 or while the window is not shown.
QRect nativeClientRect(const QWidget& window)
{
    xcb_connection_t* connection = x11Connection();
    const QSize size = nativeClientSize(connection, window);
    if (!size.isValid())
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, xcb_window_t(window.winId()), root, 0, 0),
        nullptr);
    const QRect rect = origin ? QRect(QPoint(origin->dst_x, origin->dst_y), size) : QRect();
    std::free(origin);
    return rect;
}

// Places the window once; true when the X server has it there already.
bool placeOnce(QWidget& window, QMargins frame, const std::function<QPoint(QSize)>& place)
{
    const QPoint target =
        place(outerGeometry(window, frame).size()) + QPoint(frame.left(), frame.top());
    const QRect native = nativeClientRect(window);
    if (!native.isNull() && native.topLeft() == target)
        return true;
    if (window.geometry().topLeft() != target || native.isNull()) {
        window.setGeometry(QRect(target, window.size()));
    } else if (xcb_connection_t* connection = x11Connection()) {
        // Qt believes the window is there while the window manager put it
        // elsewhere (KWin placing a window it is still taking over): ask again.
        const uint32_t position[] = {uint32_t(target.x()), uint32_t(target.y())};
        xcb_configure_window(connection, xcb_window_t(window.winId()),
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        xcb_flush(connection);
    }
    return false;
}

} // namespace

void placeByOuterFrame(QWidget& window, std::function<QPoint(QSize outer)> place)
{
    placeByOwnFrame(window, frameMargins(window), std::move(place));
}

void placeByOwnFrame(QWidget& window, QMargins plannedFrame,
                     std::function<QPoint(QSize outer)> place)
{
    const QMargins own = frameMargins(window);
    placeOnce(window, own.isNull() ? plannedFrame : own, place);

    // One waiting placement per window: opening a window again and again must
    // not pile up timers.
    static const QString name = QStringLiteral("naksuri-frame-placement");
    auto* poll = window.findChild<QTimer*>(name, Qt::FindDirectChildrenOnly);
    if (!poll) {
        poll = new FramePoll(window);
        poll->setObjectName(name);
        poll->setInterval(20);
    }
    poll->disconnect();
    // Until the window is shown and framed, and stands where it belongs by the
    // X server's account. A window manager may take seconds to frame a window
    // on a busy machine; with none there is no frame at all, and the poll
    // gives up after 10 s.
    QObject::connect(
        poll, &QTimer::timeout, &window,
        [&window, poll, place = std::move(place), tries = 0]() mutable {
            const QMargins framed = window.isVisible() ? frameMargins(window) : QMargins();
            if ((!framed.isNull() && placeOnce(window, framed, place)) || ++tries >= 500)
                poll->stop();
        });
    poll->start();
}

Qt::WindowFlags toolWindowFlags()
{
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

} // namespace naksuri

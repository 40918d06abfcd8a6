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
    return window.geometry().marginsAdded(frame);
}

void moveOuterFrameTo(QWidget& window, QPoint frameTopLeft, QMargins frame)
{
    window.setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), window.size()));
}

void placeByOuterFrame(QWidget& window, std::function<QPoint(QSize outer)> place)
{
    auto apply = [&window, place] {
        const QMargins frame = frameMargins(window);
        moveOuterFrameTo(window, place(window.size().grownBy(frame)), frame);
    };
    apply();
    // A busy machine can take seconds to frame a window; without a window
    // manager there is no frame at all, and the poll gives up after 10 s.
    auto* poll = new QTimer(&window);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, apply, tries = 0]() mutable {
        if (!frameMargins(window).isNull() || ++tries >= 500) {
            poll->stop();
            poll->deleteLater();
            apply();
        }
    });
    poll->start();
}

void placeByOwnFrame(QWidget& window, QMargins plannedFrame,
                     std::function<QPoint(QSize outer)> place)
{
    const QMargins own = frameMargins(window);
    const QMargins frame = own.isNull() ? plannedFrame : own;
    moveOuterFrameTo(window, place(window.size().grownBy(frame)), frame);

    // One waiting placement per window: opening a window again and again must
    // not pile up timers.
    static const QString name = QStringLiteral("naksuri-own-frame-placement");
    auto* poll = window.findChild<QTimer*>(name, Qt::FindDirectChildrenOnly);
    if (!poll) {
        poll = new QTimer(&window);
        poll->setObjectName(name);
        poll->setInterval(20);
    }
    poll->disconnect();
    // A window manager may take seconds to frame a window on a busy machine;
    // with none there is no frame at all, and the poll gives up after 10 s.
    QObject::connect(poll, &QTimer::timeout, &window,
                     [&window, poll, place = std::move(place), tries = 0]() mutable {
                         const QMargins framed =
                             window.isVisible() ? frameMargins(window) : QMargins();
                         if (framed.isNull() && ++tries < 500)
                             return;
                         poll->stop();
                         if (!framed.isNull())
                             moveOuterFrameTo(window, place(window.size().grownBy(framed)), framed);
                     });
    poll->start();
}

Qt::WindowFlags toolWindowFlags()
{
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

} // namespace naksuri

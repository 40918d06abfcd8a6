// SPDX-License-Identifier: MIT
#include "WindowFrame.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <xcb/xcb.h>

namespace naksuri {

namespace {

template <typename Reply> using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> XReply<Reply> reply(Reply* raw)
{
    return XReply<Reply>(raw, &std::free);
}

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    static QHash<QByteArray, xcb_atom_t> known;
    const QByteArray key(name);
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    const auto answer = reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    const xcb_atom_t value = answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (value != XCB_ATOM_NONE)
        known.insert(key, value);
    return value;
}

// A window's 32-bit property as numbers; empty when it is unset.
QList<uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                          xcb_atom_t type, uint32_t count)
{
    const auto answer = reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, count), nullptr));
    QList<uint32_t> values;
    if (answer && answer->format == 32) {
        const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(answer.get()));
        const int length = xcb_get_property_value_length(answer.get()) / 4;
        values.reserve(length);
        for (int i = 0; i < length; ++i)
            values.append(value[i]);
    }
    return values;
}

// _NET_FRAME_EXTENTS (left, right, top, bottom); unset until the window
// manager has framed the window.
std::optional<QMargins> frameExtents(xcb_connection_t* connection, xcb_window_t window)
{
    const QList<uint32_t> value =
        cardinals(connection, window, atom(connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    if (value.size() != 4)
        return std::nullopt;
    return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
}

bool windowManagerRuns(xcb_connection_t* connection)
{
    return !cardinals(connection, rootWindow(connection),
                      atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1)
                .isEmpty();
}

// The X window that stands for the widget now: should Qt's backend ever make a
// new one behind the widget's back, QWidget::internalWinId() would name the old.
xcb_window_t nativeWindow(const QWidget& window)
{
    if (!window.testAttribute(Qt::WA_WState_Created))
        return 0;
    const QWindow* handle = window.windowHandle();
    return xcb_window_t(handle && handle->handle() ? handle->winId() : window.internalWinId());
}

// The client rectangle on the screen while the window is mapped; null otherwise.
QRect mappedClientRect(xcb_connection_t* connection, xcb_window_t window)
{
    if (!window)
        return {};
    const auto attributes = reply(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return {};
    const auto geometry =
        reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const auto origin = reply(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, rootWindow(connection), 0, 0),
        nullptr));
    if (!geometry || !origin)
        return {};
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

QMargins qtFrameMargins(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// Asks for the frame's top-left corner at `target`, by asking for the
// client's corner within the frame: Qt gives its windows static gravity (the
// client's own corner is the reference point) as long as nothing moves them
// by their frame.
void requestFramePosition(xcb_connection_t* connection, xcb_window_t window, QPoint target,
                          QMargins frame)
{
    const QPoint client = target + QPoint(frame.left(), frame.top());
    const uint32_t position[] = {uint32_t(client.x()), uint32_t(client.y())};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    xcb_flush(connection);
}

// One window's placement, following the window manager's events: the window
// being framed (its frame extents appear), mapped, reparented and moved.
class FramePlacement : public QObject, public QAbstractNativeEventFilter
{
public:
    static constexpr char objectName[] = "naksuri-frame-placement";

    explicit FramePlacement(QWidget& window) : QObject(&window), m_window(window)
    {
        setObjectName(QLatin1String(objectName));
        window.installEventFilter(this);
        qGuiApp->installNativeEventFilter(this);
    }

    void start(std::function<QPoint(QSize)> place, const QWidget* framedSibling)
    {
        m_place = std::move(place);
        m_sibling = framedSibling;
        m_active = true;
        m_requests = 0;
        m_repeats = 0;
        m_settled.reset();
        apply();
    }

    bool isActive() const { return m_active; }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const xcb_window_t own = nativeWindow(m_window);
        if ((!m_active && !m_settled) || !own)
            return false;
        auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t about = 0;
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY:
            about = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
            m_configured = m_configured || about == own;
            break;
        case XCB_MAP_NOTIFY:
            about = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            break;
        case XCB_REPARENT_NOTIFY:
            about = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (property->atom == atom(x11Connection(), "_NET_FRAME_EXTENTS"))
                about = property->window;
            break;
        }
        default:
            break;
        }
        if (about == own && !m_queued) {
            // After Qt has taken the event in, so that its idea of the window
            // is up to date when the place is checked.
            m_queued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_queued = false;
                    apply();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Whoever shows a hidden window again places it again.
        if (watched == &m_window && event->type() == QEvent::Hide &&
            m_window.isVisible() == false) {
            m_active = false;
            m_settled.reset();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Limits the requests of one placement, should a window manager keep
    // moving the window elsewhere without ever answering the same way twice.
    static constexpr int maxRequests = 8;

    void apply()
    {
        if (!m_active && !resizedSincePlaced())
            return;
        xcb_connection_t* connection = x11Connection();
        if (!connection) {
            // Elsewhere the frame is Qt's, and so is the place.
            m_window.move(m_place(m_window.frameGeometry().size()));
            m_active = false;
            return;
        }
        const xcb_window_t window = nativeWindow(m_window);
        const QRect client = mappedClientRect(connection, window);
        const std::optional<QMargins> own =
            window ? frameExtents(connection, window) : std::optional<QMargins>();
        const bool framed = own.has_value() || (!client.isNull() && !windowManagerRuns(connection));
        const QMargins frame = framed ? own.value_or(QMargins()) : plannedFrame();

        if (client.isNull() && m_window.isVisible())
            return; // about to be mapped, or minimised: placed once it is on screen
        if (client.isNull()) {
            // Hidden: Qt maps it where its geometry says, so the plan goes
            // there, as near as Qt's pixels come; once it is framed and
            // mapped it is put right.
            const qreal ratio = m_window.devicePixelRatioF();
            const QSize size(qRound(m_window.width() * ratio), qRound(m_window.height() * ratio));
            const QPoint corner = m_place(size.grownBy(frame)) + QPoint(frame.left(), frame.top());
            m_window.setGeometry(QRect(
                QPoint(qRound(corner.x() / ratio), qRound(corner.y() / ratio)), m_window.size()));
            return;
        }

        const QRect outer = client.marginsAdded(frame);
        const QPoint target = m_place(outer.size());
        if (!framed) {
            // Mapped but not framed yet: one request with the planned frame,
            // then the frame's appearing brings the next.
            if (m_requests == 0)
                request(connection, window, target, frame, outer.topLeft());
            return;
        }
        const bool answered = std::exchange(m_configured, false);
        if (outer.topLeft() == target || m_requests >= maxRequests) {
            settle(outer);
        } else if (m_requests == 0) {
            request(connection, window, target, frame, outer.topLeft());
        } else if (outer.topLeft() != m_before) {
            // Moved, but not where asked: the window manager was still
            // taking the window over (placing it, restoring it from its
            // icon) and answered an older request, or its own placement.
            request(connection, window, target, frame, outer.topLeft());
        } else if (answered && m_repeats >= 1) {
            // Asked three times over and left where it is: the window manager
            // has a rule of its own (openbox keeps a tenth of every window a
            // program places on the screen), and there the window stays.
            // Once is not enough: KWin answers some requests at once without
            // a move and carries them out later.
            settle(outer);
        } else if (answered) {
            request(connection, window, target, frame, outer.topLeft());
        }
    }

    // Placed: from now on the window is the user's, but for one thing. A
    // window manager may give a window its size only after it has been shown
    // (KWin makes a framed window's client no lower than its frame's borders,
    // Qt's scaled sizes round either way), and a place worked out from the
    // size asked for is then wrong by the difference.
    void settle(const QRect& outer)
    {
        m_active = false;
        m_settled = outer;
    }

    // Whether the window has been resized since it was put in its place:
    // then it is placed again, by its new size (the windows have a fixed
    // size, so only the window manager or Qt resizes them, and a resize may
    // move the corner with it). So it is when the window manager answers an
    // older request of ours late (KWin does, for a window whose size it had
    // still to settle). Any other move ends that: the user has taken the
    // window over.
    bool resizedSincePlaced()
    {
        if (!m_settled)
            return false;
        const QRect now = nativeOuterGeometry(m_window);
        const bool lateAnswer =
            now.topLeft() == m_lastAsked && now.topLeft() != m_settled->topLeft();
        if (now.isNull() || (now.size() == m_settled->size() && !lateAnswer)) {
            if (now.topLeft() != m_settled->topLeft())
                m_settled.reset();
            return false;
        }
        m_settled.reset();
        m_active = true;
        m_requests = 0;
        m_repeats = 0;
        return true;
    }

    void request(xcb_connection_t* connection, xcb_window_t window, QPoint target, QMargins frame,
                 QPoint now)
    {
        m_repeats = m_requests > 0 && now == m_before ? m_repeats + 1 : 0;
        m_before = now;
        m_lastAsked = target;
        ++m_requests;
        requestFramePosition(connection, window, target, frame);
    }

    // The frame a window not yet framed will get: that of a framed window of
    // the same kind, if there is one.
    QMargins plannedFrame() const
    {
        return m_sibling ? nativeFrameMargins(*m_sibling) : QMargins();
    }

    QWidget& m_window;
    std::function<QPoint(QSize)> m_place;
    const QWidget* m_sibling = nullptr;
    bool m_active = false;
    std::optional<QRect> m_settled; // where the placement ended
    bool m_queued = false;
    bool m_configured = false;
    int m_requests = 0;
    int m_repeats = 0;  // requests in a row made from the same place
    QPoint m_before;    // where the frame stood when last asked
    QPoint m_lastAsked; // where it was last asked to go
};

} // namespace

QRect nativeScreenGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    xcb_connection_t* connection = x11Connection();
    if (connection && QGuiApplication::screens().size() == 1) {
        const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        return {0, 0, root->width_in_pixels, root->height_in_pixels};
    }
    if (!screen)
        return {};
    // Qt keeps a screen's corner in the window system's pixels and scales
    // only its size.
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    return {logical.topLeft(),
            QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio))};
}

int nativeLength(const QWidget& window, int designPixels)
{
    return qRound(designPixels * window.devicePixelRatioF());
}

QMargins nativeFrameMargins(const QWidget& window)
{
    if (!window.testAttribute(Qt::WA_WState_Created) || !window.isVisible())
        return {};
    if (xcb_connection_t* connection = x11Connection())
        return frameExtents(connection, nativeWindow(window)).value_or(QMargins());
    return qtFrameMargins(window);
}

QRect nativeOuterGeometry(const QWidget& window)
{
    if (!window.isVisible())
        return {};
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return window.frameGeometry();
    const xcb_window_t native = nativeWindow(window);
    const QRect client = mappedClientRect(connection, native);
    if (client.isNull())
        return {};
    return client.marginsAdded(frameExtents(connection, native).value_or(QMargins()));
}

QRect lastOuterGeometry(const QWidget& window)
{
    const QRect shown = nativeOuterGeometry(window);
    xcb_connection_t* connection = x11Connection();
    if (shown.isValid() || !connection || !window.isVisible())
        return shown;
    // Minimised: the window manager has unmapped the window and its frame but
    // left both where they stood, and still reports the frame's extents.
    const xcb_window_t native = nativeWindow(window);
    const auto geometry =
        reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, native), nullptr));
    const auto origin = reply(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, native, rootWindow(connection), 0, 0),
        nullptr));
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height)
        .marginsAdded(frameExtents(connection, native).value_or(QMargins()));
}

void placeByOuterFrame(QWidget& window, std::function<QPoint(QSize outer)> place,
                       const QWidget* framedSibling)
{
    auto* placement = window.findChild<FramePlacement*>(QLatin1String(FramePlacement::objectName),
                                                        Qt::FindDirectChildrenOnly);
    if (!placement)
        placement = new FramePlacement(window);
    placement->start(std::move(place), framedSibling);
}

bool isBeingPlaced(const QWidget& window)
{
    const auto* placement = window.findChild<FramePlacement*>(
        QLatin1String(FramePlacement::objectName), Qt::FindDirectChildrenOnly);
    return placement && placement->isActive();
}

void moveOuterFrameTo(QWidget& window, QPoint nativeFrameTopLeft)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        window.move(nativeFrameTopLeft);
        return;
    }
    requestFramePosition(connection, nativeWindow(window), nativeFrameTopLeft,
                         nativeFrameMargins(window));
}

Qt::WindowFlags toolWindowFlags()
{
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

} // namespace naksuri

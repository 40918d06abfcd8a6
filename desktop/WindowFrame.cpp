// SPDX-License-Identifier: MIT
#include "WindowFrame.h"

#include "FramePlacement.h"
#include "desktop/x11/X11Window.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <optional>
#include <utility>

namespace naksuri {

namespace {

QMargins qtFrameMargins(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The window manager's frame around a top-level window (caption bar and
// borders) in the window system's pixels; null while the window has none.
QMargins nativeFrameMargins(const QWidget& window)
{
    if (!window.testAttribute(Qt::WA_WState_Created) || !window.isVisible())
        return {};
    if (x11::available())
        return x11::frameExtents(x11::windowOf(window)).value_or(QMargins());
    return qtFrameMargins(window);
}

// The whole window, frame included, where the window system has it; invalid
// while the window is not shown.
QRect nativeOuterGeometry(const QWidget& window)
{
    if (!window.isVisible())
        return {};
    if (!x11::available())
        return window.frameGeometry();
    const x11::WindowId native = x11::windowOf(window);
    const QRect client = x11::viewableClientRect(native);
    if (client.isNull())
        return {};
    return client.marginsAdded(x11::frameExtents(native).value_or(QMargins()));
}

// Asks for the frame's top-left corner at `target`, by asking for the
// client's corner within the frame: Qt gives its windows static gravity (the
// client's own corner is the reference point) as long as nothing moves them
// by their frame.
void requestFramePosition(x11::WindowId window, QPoint target, QMargins frame)
{
    x11::requestClientPosition(window, target + QPoint(frame.left(), frame.top()));
}

// Carries out one window's placement: follows the window manager's events
// about the window (framed, as its frame extents appear; mapped; reparented;
// moved or resized), looks at the window after each, and does what the
// placement decides. A child of the window, found among them by its type; by
// its name and its "placing" property whoever looks at the program from
// outside its code (tests) sees whether a place is still being asked for.
class PlacementDriver : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_PROPERTY(bool placing READ isPlacing)

public:
    explicit PlacementDriver(QWidget& window) : QObject(&window), m_window(window)
    {
        setObjectName(QStringLiteral("naksuri-frame-placement"));
        window.installEventFilter(this);
        qGuiApp->installNativeEventFilter(this);
    }

    void start(std::function<QPoint(QSize)> place, const QWidget* framedSibling)
    {
        m_place = std::move(place);
        m_sibling = framedSibling;
        become(FramePlacement::started());
        m_configured = false;
        look();
    }

    // Where the whole window last stood on the screen while not minimised;
    // invalid until it has stood anywhere.
    QRect lastShown() const { return m_lastShown; }

    bool isPlacing() const { return m_placement.phase() == FramePlacement::Phase::Placing; }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const x11::WindowId own = x11::windowOf(m_window);
        if (m_placement.phase() == FramePlacement::Phase::Idle || !own)
            return false;
        const x11::Event event = x11::readEvent(message);
        if (event.window != own)
            return false;
        bool aboutPlace = false;
        switch (event.kind) {
        case x11::Event::Kind::Configured:
            m_configured = true;
            aboutPlace = true;
            break;
        case x11::Event::Kind::Mapped:
        case x11::Event::Kind::Reparented:
            aboutPlace = true;
            break;
        case x11::Event::Kind::PropertyChanged:
            aboutPlace = event.property == x11::atom("_NET_FRAME_EXTENTS");
            break;
        case x11::Event::Kind::Other:
            break;
        }
        if (aboutPlace && !m_queued) {
            // After Qt has taken the event in, so that its idea of the window
            // is up to date when the place is checked.
            m_queued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_queued = false;
                    look();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Whoever shows a hidden window again places it again.
        if (watched == &m_window && event->type() == QEvent::Hide && !m_window.isVisible())
            become(FramePlacement());
        if (watched == &m_window &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            noteWhereShown(nativeOuterGeometry(m_window));
        return QObject::eventFilter(watched, event);
    }

private:
    // Kept as the window is placed and moved, not read back once it is
    // minimised: a window manager may move the frame it minimises (openbox
    // animates it towards the task list), and the client with it.
    void noteWhereShown(QRect outer)
    {
        if (outer.isValid() && !(m_window.windowState() & Qt::WindowMinimized))
            m_lastShown = outer;
    }

    void become(const FramePlacement& placement) { m_placement = placement; }

    void look()
    {
        if (m_placement.phase() == FramePlacement::Phase::Idle)
            return;
        if (!x11::available()) {
            // Elsewhere the frame is Qt's, and so is the place.
            m_window.move(m_place(m_window.frameGeometry().size()));
            become(FramePlacement());
            return;
        }
        const x11::WindowId window = x11::windowOf(m_window);
        const QRect client = x11::viewableClientRect(window);
        if (client.isNull() && !m_window.isVisible() && isPlacing()) {
            // Not read off the hidden window: while the window manager lets go
            // of it, what it reports there is no frame (openbox writes zero
            // extents on a window closed while minimised).
            planHidden(m_shownFrame.value_or(plannedFrame()));
            return;
        }
        const std::optional<QMargins> own = x11::frameExtents(window);
        const bool framed = own.has_value() || (!client.isNull() && !x11::windowManagerRuns());
        const QMargins frame = framed ? own.value_or(QMargins()) : plannedFrame();

        FramePlacement::Look seen;
        seen.outer = client.isNull() ? QRect() : client.marginsAdded(frame);
        if (framed && !client.isNull()) {
            m_shownFrame = frame;
            noteWhereShown(seen.outer);
        }
        seen.framed = framed;
        seen.configured = std::exchange(m_configured, false);
        const FramePlacement::Step step =
            m_placement.next(seen.outer.isNull() ? QPoint() : m_place(seen.outer.size()), seen);
        become(step.placement);
        if (step.action == FramePlacement::Action::Request)
            requestFramePosition(window, step.to, frame);
    }

    // Hidden: Qt maps the window where its geometry says, so the plan goes
    // there, as near as Qt's pixels come; once it is framed and mapped the
    // placement puts it right.
    void planHidden(QMargins frame)
    {
        const qreal ratio = m_window.devicePixelRatioF();
        const QSize size(qRound(m_window.width() * ratio), qRound(m_window.height() * ratio));
        const QPoint corner = m_place(size.grownBy(frame)) + QPoint(frame.left(), frame.top());
        m_window.setGeometry(
            QRect(QPoint(qRound(corner.x() / ratio), qRound(corner.y() / ratio)), m_window.size()));
    }

    // The frame a window never framed will get: that of a framed window of
    // the same kind, if there is one.
    QMargins plannedFrame() const
    {
        return m_sibling ? nativeFrameMargins(*m_sibling) : QMargins();
    }

    QWidget& m_window;
    std::function<QPoint(QSize)> m_place;
    const QWidget* m_sibling = nullptr;
    FramePlacement m_placement;
    bool m_queued = false;
    bool m_configured = false; // a move or resize was reported since the last look
    QRect m_lastShown;
    std::optional<QMargins> m_shownFrame; // the frame the window had when last seen framed
};

PlacementDriver* placementOf(const QWidget& window)
{
    return window.findChild<PlacementDriver*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

QRect nativeScreenGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (x11::available() && QGuiApplication::screens().size() == 1)
        return {QPoint(0, 0), x11::rootSize()};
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

QRect lastOuterGeometry(const QWidget& window)
{
    const QRect shown = nativeOuterGeometry(window);
    if (shown.isValid() || !x11::available() || !window.isVisible())
        return shown;
    // Minimised: where it stood before, as its placement saw it.
    if (const auto* placement = placementOf(window); placement && placement->lastShown().isValid())
        return placement->lastShown();
    // A window never placed here: most window managers unmap a minimised
    // window and its frame where they stood, and still report the frame's extents.
    const x11::WindowId native = x11::windowOf(window);
    const QRect client = x11::clientRect(native);
    if (client.isNull())
        return {};
    return client.marginsAdded(x11::frameExtents(native).value_or(QMargins()));
}

void placeByOuterFrame(QWidget& window, std::function<QPoint(QSize outer)> place,
                       const QWidget* framedSibling)
{
    auto* placement = placementOf(window);
    if (!placement)
        placement = new PlacementDriver(window);
    placement->start(std::move(place), framedSibling);
}

Qt::WindowFlags toolWindowFlags()
{
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

} // namespace naksuri

#include "WindowFrame.moc"

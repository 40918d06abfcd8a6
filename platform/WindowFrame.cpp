// SPDX-License-Identifier: MIT
#include "WindowFrame.h"

#include "X11Window.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace naksuri {

namespace {

x11::WindowId nativeWindow(const QWidget& window)
{
    return window.testAttribute(Qt::WA_WState_Created) ? x11::WindowId(window.internalWinId()) : 0;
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
void requestFramePosition(x11::WindowId window, QPoint target, QMargins frame)
{
    x11::requestClientPosition(window, target + QPoint(frame.left(), frame.top()));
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
        const x11::WindowId own = nativeWindow(m_window);
        if ((!m_active && !m_settled) || !own)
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
        if (!x11::available()) {
            // Elsewhere the frame is Qt's, and so is the place.
            m_window.move(m_place(m_window.frameGeometry().size()));
            m_active = false;
            return;
        }
        const x11::WindowId window = nativeWindow(m_window);
        const QRect client = x11::viewableClientRect(window);
        const std::optional<QMargins> own = x11::frameExtents(window);
        const bool framed = own.has_value() || (!client.isNull() && !x11::windowManagerRuns());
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
                request(window, target, frame, outer.topLeft());
            return;
        }
        const bool answered = std::exchange(m_configured, false);
        if (outer.topLeft() == target || m_requests >= maxRequests) {
            settle(outer);
        } else if (m_requests == 0) {
            request(window, target, frame, outer.topLeft());
        } else if (outer.topLeft() != m_before) {
            // Moved, but not where asked: the window manager was still
            // taking the window over (placing it, restoring it from its
            // icon) and answered an older request, or its own placement.
            request(window, target, frame, outer.topLeft());
        } else if (answered && m_repeats >= 1) {
            // Asked three times over and left where it is: the window manager
            // has a rule of its own (openbox keeps a tenth of every window a
            // program places on the screen), and there the window stays.
            // Once is not enough: KWin answers some requests at once without
            // a move and carries them out later.
            settle(outer);
        } else if (answered) {
            request(window, target, frame, outer.topLeft());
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

    void request(x11::WindowId window, QPoint target, QMargins frame, QPoint now)
    {
        m_repeats = m_requests > 0 && now == m_before ? m_repeats + 1 : 0;
        m_before = now;
        m_lastAsked = target;
        ++m_requests;
        requestFramePosition(window, target, frame);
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

QMargins nativeFrameMargins(const QWidget& window)
{
    if (!window.testAttribute(Qt::WA_WState_Created) || !window.isVisible())
        return {};
    if (x11::available())
        return x11::frameExtents(nativeWindow(window)).value_or(QMargins());
    return qtFrameMargins(window);
}

QRect nativeOuterGeometry(const QWidget& window)
{
    if (!window.isVisible())
        return {};
    if (!x11::available())
        return window.frameGeometry();
    const x11::WindowId native = nativeWindow(window);
    const QRect client = x11::viewableClientRect(native);
    if (client.isNull())
        return {};
    return client.marginsAdded(x11::frameExtents(native).value_or(QMargins()));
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
    if (!x11::available()) {
        window.move(nativeFrameTopLeft);
        return;
    }
    requestFramePosition(nativeWindow(window), nativeFrameTopLeft, nativeFrameMargins(window));
}

Qt::WindowFlags toolWindowFlags()
{
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

} // namespace naksuri

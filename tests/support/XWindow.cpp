// SPDX-License-Identifier: MIT
#include "XWindow.h"

#include <QGuiApplication>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

// One property as xprop prints it: "NAME(TYPE) = value" or "NAME:  not found.".
QString xprop(const QWidget& window, const QString& property)
{
    const QString line = XWindow::runTool(QStringLiteral("xprop"),
                                          {QStringLiteral("-id"),
                                           QString::number(XWindow::nativeId(window)), property})
                             .trimmed();
    const qsizetype equals = line.indexOf(QStringLiteral(" = "));
    return equals < 0 ? QString() : line.mid(equals + 3);
}

} // namespace

namespace XWindow {

QStringList netWmState(const QWidget& window)
{
    return xprop(window, QStringLiteral("_NET_WM_STATE"))
        .split(QRegularExpression(QStringLiteral(",\\s*")), Qt::SkipEmptyParts);
}

bool isAbove(const QWidget& window)
{
    return netWmState(window).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

QString netWmName(const QWidget& window)
{
    QString value = xprop(window, QStringLiteral("_NET_WM_NAME"));
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

QString runTool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        // An empty answer would read as "not set" or "not above", and a check
        // for that would pass on a tool that never answered.
        const QString message = QStringLiteral("%1 %2 did not finish within %3 ms")
                                    .arg(program, arguments.join(u' '))
                                    .arg(timeoutMs);
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

WId nativeId(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle && handle->handle() ? handle->winId() : window.winId();
}

QString xId(const QWidget& window)
{
    return QString::number(nativeId(window));
}

// The whole window, frame and caption bar included: the client rectangle as
// the X server has it, grown by the frame extents the window manager reports.
// Invalid until the window is mapped and framed.
QRect outerFrame(const QWidget& window)
{
    const QString info = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), xId(window)});
    auto number = [&info](const QString& label) {
        const auto match = QRegularExpression(label + QStringLiteral(":\\s*(-?\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : INT_MIN;
    };
    const QRect client(number(QStringLiteral("Absolute upper-left X")),
                       number(QStringLiteral("Absolute upper-left Y")),
                       number(QStringLiteral("Width")), number(QStringLiteral("Height")));
    const QMargins extents = frameExtents(window);
    if (client.left() == INT_MIN || extents.isNull())
        return {};
    return client.marginsAdded(extents);
}

void moveOuterFrameTo(const QWidget& window, QPoint frameTopLeft)
{
    // The client's corner within the frame: Qt gives its windows static
    // gravity, so the client's own corner is what a request names.
    const QMargins frame = frameExtents(window);
    const QPoint client = frameTopLeft + QPoint(frame.left(), frame.top());
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), xId(window),
                                        QString::number(client.x()), QString::number(client.y())});
}

QMargins frameExtents(const QWidget& window)
{
    const QString extents = runTool(QStringLiteral("xprop"),
                                    {QStringLiteral("-id"), xId(window), "_NET_FRAME_EXTENTS"});
    const auto match =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(3).toInt(), match.captured(2).toInt(),
            match.captured(4).toInt()};
}

QSize screenSize()
{
    const QString info = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    const auto number = [&info](const char* label) {
        return QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s*(\\d+)"))
            .match(info)
            .captured(1)
            .toInt();
    };
    return {number("Width"), number("Height")};
}

// The actions the window manager offers for the window (_NET_WM_ALLOWED_ACTIONS).
QStringList allowedActions(const QWidget& window)
{
    const QString actions = runTool(
        QStringLiteral("xprop"), {QStringLiteral("-id"), xId(window), "_NET_WM_ALLOWED_ACTIONS"});
    QStringList names;
    auto matches = QRegularExpression(QStringLiteral("_NET_WM_ACTION_\\w+"))
                       .globalMatch(actions.section(QLatin1Char('='), 1));
    while (matches.hasNext())
        names.append(matches.next().captured(0));
    return names;
}

// The managed windows, bottom to top, as the window manager stacks them.
QList<WId> stackingOrder()
{
    const QString list =
        runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), "_NET_CLIENT_LIST_STACKING"});
    QList<WId> ids;
    auto matches = QRegularExpression(QStringLiteral("0x[0-9a-fA-F]+")).globalMatch(list);
    while (matches.hasNext())
        ids.append(matches.next().captured(0).toULongLong(nullptr, 16));
    return ids;
}

bool stackedAbove(const QWidget& upper, const QWidget& lower)
{
    const QList<WId> order = stackingOrder();
    return order.indexOf(nativeId(upper)) > order.indexOf(nativeId(lower)) &&
           order.indexOf(nativeId(lower)) >= 0;
}

WId activeXWindow()
{
    const QString active =
        runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), "_NET_ACTIVE_WINDOW"});
    const auto match = QRegularExpression(QStringLiteral("0x[0-9a-fA-F]+")).match(active);
    return match.hasMatch() ? match.captured(0).toULongLong(nullptr, 16) : 0;
}

// Presses keys through the X server, so that the window manager's own
// bindings (Alt+F4) see them.
void xKeys(const QString& keys)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

void askToClose(const QWidget& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t* connection = x11->connection();
    static const char name[] = "_NET_CLOSE_WINDOW";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!atom)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(nativeId(window));
    message.type = atom->atom;
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // from a pager or task list
    std::free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

void xType(const QString& text)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("type"), text});
}

} // namespace XWindow

// SPDX-License-Identifier: MIT
#include "XWindow.h"

#include <QList>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <climits>

namespace {

// One property as xprop prints it: "NAME(TYPE) = value" or "NAME:  not found.".
QString xprop(const QWidget& window, const QString& property)
{
    QProcess process;
    process.start(QStringLiteral("xprop"),
                  {QStringLiteral("-id"), QString::number(window.winId()), property});
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    const QString line = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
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

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString xId(const QWidget& window)
{
    return QString::number(window.winId());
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
    return order.indexOf(upper.winId()) > order.indexOf(lower.winId()) &&
           order.indexOf(lower.winId()) >= 0;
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

void xType(const QString& text)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("type"), text});
}

} // namespace XWindow

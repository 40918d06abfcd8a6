// SPDX-License-Identifier: MIT
#include "XWindow.h"

#include <QProcess>
#include <QRegularExpression>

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

} // namespace XWindow

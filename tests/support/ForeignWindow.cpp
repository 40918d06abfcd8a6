// SPDX-License-Identifier: MIT
#include "ForeignWindow.h"

#include "XWindow.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// Runs xmessage as a second program and finds its window by title through xdotool, for activate()
// to bring forward. If the start fails or nothing is found, m_window stays 0 and activate()
// returns false. The process id in the title keeps test programs running side by side from finding
// each other's window.
const QString Title =
    QStringLiteral("naksuri-test-foreign-%1").arg(QCoreApplication::applicationPid());

} // namespace

ForeignWindow::ForeignWindow()
{
    m_process.start(QStringLiteral("xmessage"),
                    {QStringLiteral("-title"), Title, QStringLiteral("-geometry"),
                     QStringLiteral("+10+10"), QStringLiteral("muu ohjelma")});
    if (!m_process.waitForStarted(5000))
        return;
    // --sync waits until the window exists; the tool's own timeout is ours.
    const QString found = XWindow::runTool(
        QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                    QStringLiteral("--name"), QStringLiteral("^%1$").arg(Title)});
    // Only the first match counts; output that is not a number gives 0.
    m_window = found.section(QLatin1Char('\n'), 0, 0).trimmed().toULongLong();
}

ForeignWindow::~ForeignWindow()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
}

bool ForeignWindow::activate()
{
    if (!m_window)
        return false;
    XWindow::runTool(QStringLiteral("xdotool"),
                     {QStringLiteral("windowactivate"), QString::number(m_window)});
    // The window manager acts in its own time, so the result is polled.
    return QTest::qWaitFor([this] { return XWindow::activeXWindow() == m_window; }, 5000);
}

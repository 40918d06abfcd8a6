// SPDX-License-Identifier: MIT
#include "WindowsLeft.h"

#include <QApplication>
#include <QTest>
#include <QToolTip>
#include <QWidget>

namespace {

// Each top-level widget still alive, shown or hidden, as its class, its object name and
// whether it is shown.
QStringList windowsLeft()
{
    QStringList left;
    for (const QWidget* window : QApplication::topLevelWidgets())
        left << QStringLiteral("%1 \"%2\"%3")
                    .arg(QLatin1String(window->metaObject()->className()), window->objectName(),
                         window->isVisible() ? QStringLiteral(", shown") : QString());
    return left;
}

} // namespace

void verifyNoWindowLeft()
{
    QToolTip::hideText();
    // The retries run the event loop, which deletes what was deleted later.
    QTRY_VERIFY2(windowsLeft().isEmpty(),
                 qPrintable(QStringLiteral("left: ") + windowsLeft().join(QStringLiteral("; "))));
}

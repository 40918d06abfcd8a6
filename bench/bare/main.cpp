// SPDX-License-Identifier: MIT
// The least a Qt 6 window like ours can cost: one QWidget, two QLineEdits and
// a 1000 ms QTimer, nothing else. bench/run measures start-up, memory and idle
// cost against it. With --run the timer counts the second field down, so
// "running" costs a repaint a second as the real countdown does. With
// --steady-caret the text caret does not blink: what the toolkit costs when
// nothing but the timer wakes it.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--steady-caret")))
        QApplication::setCursorFlashTime(0);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(113, 20);
    QLineEdit minutes(QStringLiteral("00"), &window);
    minutes.setGeometry(1, 0, 22, 20);
    QLineEdit seconds(QStringLiteral("59"), &window);
    seconds.setGeometry(27, 0, 22, 20);

    QTimer timer;
    timer.setInterval(1000);
    int left = 59;
    QObject::connect(&timer, &QTimer::timeout, &seconds, [&] {
        left = left > 0 ? left - 1 : 59;
        seconds.setText(QString::number(left).rightJustified(2, QLatin1Char('0')));
    });
    if (arguments.contains(QStringLiteral("--run")))
        timer.start();

    window.show();
    window.activateWindow();
    minutes.setFocus();
    return QApplication::exec();
}

// SPDX-License-Identifier: MIT
#include "CaretBlink.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace naksuri {

namespace {

class CaretBlinkTimeout : public QObject
{
public:
    CaretBlinkTimeout(QApplication& app, std::chrono::milliseconds steadyAfter)
        : QObject(&app), m_flashTime(QApplication::cursorFlashTime())
    {
        m_steady.setSingleShot(true);
        m_steady.setInterval(steadyAfter);
        // Line edits follow a changed flash time at once (QStyleHints signal).
        connect(&m_steady, &QTimer::timeout, this, [] { QApplication::setCursorFlashTime(0); });
        app.installEventFilter(this);
        m_steady.start();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const auto type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress) {
            // Restores blinking only after a timeout has set the flash time to 0, so ordinary
            // typing does not set it again at each key.
            if (QApplication::cursorFlashTime() != m_flashTime)
                QApplication::setCursorFlashTime(m_flashTime);
            // Starting a running timer begins its interval anew: with 10 s, a press at second 9
            // moves the timeout to second 19.
            m_steady.start();
        }
        return false;
    }

private:
    // Read before the first timeout can set 0, so it holds the value to go back to.
    const int m_flashTime;
    QTimer m_steady;
};

} // namespace

void installCaretBlinkTimeout(QApplication& app, std::chrono::milliseconds steadyAfter)
{
    // The application is the filter's QObject parent and deletes it.
    new CaretBlinkTimeout(app, steadyAfter);
}

} // namespace naksuri

// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QPoint>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace naksuri {

// The width of each side of a top-level window's frame (border and caption
// bar). Qt knows a window's frame only once the window manager has framed it,
// so for a window that has never been shown (or whose frame Qt lost track of
// while hidden) the frame of `framedSibling` stands in: the program's windows
// are all tool windows and get the same frame from the window manager.
QMargins outerFrameMargins(const QWidget& window, const QWidget& framedSibling);

// Puts the outer top-left corner of `window` (its frame included) at
// `frameTopLeft`, without clamping it to the screen. Only the position changes:
// a visible window is neither raised nor activated.
void moveOuterFrameTo(QWidget& window, QPoint frameTopLeft, const QWidget& framedSibling);

// The about window: program picture, name and version, a disclaimer, a freeware
// statement, contact and copyright, and an OK button that hides it. It is an
// ordinary window, so the stay-on-top main and help windows stay above it.
class TAboutBox : public QWidget
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget& mainWindow);

    // Places the window 4 px below the main window's outer bottom edge, left
    // edges aligned.
    void placeBelow();

    void OKButtonClick(QObject* Sender = nullptr);

    // Components, in definition order.
    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget& m_mainWindow;
};

} // namespace naksuri

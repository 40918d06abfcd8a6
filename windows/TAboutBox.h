// SPDX-License-Identifier: MIT
#pragma once

#include "components/SecondaryWindow.h"

class QFrame;
class QLabel;
class QPushButton;

namespace naksuri {

// The about window: program picture, name and version, a disclaimer, a freeware
// statement, contact and copyright, and an OK button that hides it. It is an
// ordinary window, so the stay-on-top main and help windows stay above it.
class TAboutBox : public SecondaryWindow
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget& mainWindow);

    // Places the window 4 px below the main window's outer bottom edge, left
    // edges aligned.
    void placeBelow();

    void OKButtonClick();

    // Components, in definition order; null until the window is first placed
    // or shown.
    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

protected:
    void createControls() override;

private:
    QWidget& m_mainWindow;
};

} // namespace naksuri

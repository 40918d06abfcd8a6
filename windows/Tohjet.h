// SPDX-License-Identifier: MIT
#pragma once

#include "components/SecondaryWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace naksuri {

class TAboutBox;

// The help window: pictures, short texts and hints for the main window's
// buttons, a sample of the time display, an OK button that hides the window
// and the "Tietoja" button that opens the about window. It stays on top.
class Tohjet : public SecondaryWindow
{
    Q_OBJECT

public:
    explicit Tohjet(QWidget& mainWindow);

    // The about window that the "Tietoja" button opens. Hidden while active,
    // it hands the activation back to this window, or else to the main window.
    void setAboutBox(TAboutBox& aboutBox);

    // Places the window so that its outer bottom edge lies 4 px above the main
    // window's outer top edge, left edges aligned. Right also before the window
    // has ever been shown; a visible window is neither raised nor activated.
    void placeAbove();

    void BitBtn1Click();
    void Button1Click();

    // Components, in definition order; null until the window is first placed
    // or shown.
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QLineEdit* MaskEdit2 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label9 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void createControls() override;

private:
    QWidget& m_mainWindow;
    TAboutBox* m_aboutBox = nullptr;
};

} // namespace naksuri

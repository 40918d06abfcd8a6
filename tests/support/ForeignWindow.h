// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QString>
#include <QWidget>

// A window of another program (xmessage) on the same desktop, for what the
// window manager does between programs: where the activation goes, whose keys
// are whose. The program ends with the object.
class ForeignWindow
{
public:
    ForeignWindow();
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    // The X window, once the window manager has mapped it; 0 if it never came.
    WId winId() const { return m_window; }
    // Asks the window manager to activate the window, as a click on it would,
    // and waits until it is the active one.
    bool activate();

private:
    QProcess m_process;
    WId m_window = 0;
};

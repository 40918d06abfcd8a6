// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/ProgramWindows.h"

#include <QObject>
#include <memory>

// What the window tests share: the program's three windows made afresh for
// every test function, and the check afterwards that they are gone and left
// nothing on the screen. A test class derives from it; one that needs more
// for a test declares its own init() (or initTestCase()) that calls this one's
// first.
class WindowsTest : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<ProgramWindows> m_windows;
    // The three windows of m_windows.
    naksuri::TPaaLomake* m_main = nullptr;
    naksuri::Tohjet* m_help = nullptr;
    naksuri::TAboutBox* m_about = nullptr;

    naksuri::TPaaLomake& main() const { return *m_main; }

protected slots:
    void initTestCase();
    void init();
    void cleanup();
};

// SPDX-License-Identifier: MIT
#include "WindowsTest.h"

#include "tests/support/FailureEvidence.h"
#include "tests/support/WindowsLeft.h"

#include <QApplication>

void WindowsTest::initTestCase()
{
    // The error boxes' caption, as the program sets it at start.
    QApplication::setApplicationName(QStringLiteral("Naksuri"));
}

void WindowsTest::init()
{
    m_windows = std::make_unique<ProgramWindows>();
    m_main = &m_windows->main;
    m_help = &m_windows->help;
    m_about = &m_windows->about;
}

void WindowsTest::cleanup()
{
    keepFailureEvidence();
    m_main = nullptr;
    m_help = nullptr;
    m_about = nullptr;
    m_windows.reset();
    verifyNoWindowLeft();
}

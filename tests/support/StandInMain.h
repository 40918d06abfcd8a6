// SPDX-License-Identifier: MIT
#pragma once

#include "StayOnTop.h"
#include "Tohjet.h"
#include "WindowFrame.h"
#include "XWindow.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

// A fixed-size stay-on-top tool window with two fields, framed like the main
// window, and its help opening steps: place, leave stay-on-top, show the help
// window if hidden, regain, re-enter the minutes field.
// Stands in for the main window where the help and about windows are tested
// on their own.
class StandInMain : public QWidget
{
public:
    StandInMain() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
    {
        setWindowTitle(QStringLiteral("Naksuri"));
        setFixedSize(113, 20);
        minutes = new QLineEdit(this);
        minutes->setGeometry(1, 0, 22, 20);
        seconds = new QLineEdit(this);
        seconds->setGeometry(27, 0, 22, 20);
    }

    // Shows the window with its outer frame at frameTopLeft, once it is framed there.
    void showAt(QPoint frameTopLeft)
    {
        move(frameTopLeft);
        show();
        QVERIFY(QTest::qWaitForWindowExposed(this));
        QTRY_COMPARE(XWindow::outerFrame(*this).topLeft(), frameTopLeft);
        QTRY_VERIFY(!naksuri::frameMargins(*this).isNull());
    }

    void openHelp(naksuri::Tohjet& help)
    {
        help.placeAbove();
        naksuri::setStayOnTop(*this, false);
        if (help.isHidden()) {
            help.show();
            help.activateWindow();
        }
        naksuri::setStayOnTop(*this, true);
        activateWindow();
        seconds->setFocus(Qt::OtherFocusReason);
        minutes->setFocus(Qt::OtherFocusReason);
    }

    QLineEdit* minutes = nullptr;
    QLineEdit* seconds = nullptr;
};

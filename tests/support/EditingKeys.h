// SPDX-License-Identifier: MIT
#pragma once

#include <QTest>
#include <QTestEventList>

// Rows of keystrokes that change an editable field's text, for a test whose "events" column
// (QTestEventList) is played into a read-only field that must come through unchanged: erasing
// around the caret, and cut, paste and undo through the clipboard.
inline void addEditingKeyRows()
{
    QTestEventList erasing;
    erasing.addKeyClick(Qt::Key_End);
    erasing.addKeyClick(Qt::Key_Backspace);
    erasing.addKeyClick(Qt::Key_Home);
    erasing.addKeyClick(Qt::Key_Delete);
    QTest::newRow("Backspace and Delete") << erasing;
    QTestEventList clipboard;
    clipboard.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    clipboard.addKeyClick(Qt::Key_X, Qt::ControlModifier);
    clipboard.addKeyClick(Qt::Key_V, Qt::ControlModifier);
    clipboard.addKeyClick(Qt::Key_Insert, Qt::ShiftModifier);
    clipboard.addKeyClick(Qt::Key_Z, Qt::ControlModifier);
    QTest::newRow("cut, paste and undo") << clipboard;
}

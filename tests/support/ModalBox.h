// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

// Answers the modal message boxes that the code under test opens, and keeps what each showed.
//
// Create it right before the call that blocks in a box's exec(). It polls
// QApplication::activeModalWidget() from a timer, which the box's own event loop keeps running, so
// the test never has to leave the blocked call:
//
//     ModalBox boxes;
//     naksuri::ErrorBox::show("Levy täynnä"); // returns once the helper has clicked OK
//     QCOMPARE(boxes.count(), 1);
//     QCOMPARE(boxes.at(0).text, QStringLiteral("Levy täynnä."));
//
// For a box opened later from the event loop (a timer tick), wait with waitForBoxes(n).
// whileOpen runs with each box still on screen, to look at the rest of the program (windows,
// timers) meanwhile; QTRY_* may be used in it. A modal window that is not a message box, or one
// still open after the timeout, is rejected so that a failing test never hangs in exec().
class ModalBox
{
public:
    struct Seen
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons standardButtons;
        int buttonCount = 0;
        Qt::TextFormat textFormat = Qt::AutoText;
        Qt::WindowModality modality = Qt::NonModal;
        bool stayOnTop = false;
        QWidget* parent = nullptr;
    };

    explicit ModalBox(std::function<void(QMessageBox&)> whileOpen = {}, int timeoutMs = 10000);
    ~ModalBox();
    ModalBox(const ModalBox&) = delete;
    ModalBox& operator=(const ModalBox&) = delete;

    int count() const { return int(m_seen.size()); }
    const Seen& at(int index) const { return m_seen.at(index); }
    // True when a modal window had to be closed because it was no message box or stayed open.
    bool stuck() const { return m_stuck; }

    // Waits, running the event loop, until `count` boxes have been answered or the timeout passed.
    bool waitForBoxes(int count, int timeoutMs = 5000);

private:
    void poll();

    std::function<void(QMessageBox&)> m_whileOpen;
    int m_timeoutMs;
    QTimer m_timer;
    QElapsedTimer m_modalSince;
    QWidget* m_modal = nullptr;
    QList<Seen> m_seen;
    bool m_busy = false;
    bool m_stuck = false;
};

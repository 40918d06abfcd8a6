// SPDX-License-Identifier: MIT
#include "ModalBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>

// A 10 ms timer drives poll(), which records the active message box, runs whileOpen and then
// clicks OK, or rejects a box without that button. Other modal windows get until the timeout
// before they are ended and m_stuck is set. All this needs a running event loop.
ModalBox::ModalBox(std::function<void(QMessageBox&)> whileOpen, int timeoutMs)
    : m_whileOpen(std::move(whileOpen)), m_timeoutMs(timeoutMs)
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
    m_timer.start();
}

ModalBox::~ModalBox()
{
    m_timer.stop();
    // Never leave a box behind for the next test.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->reject();
}

bool ModalBox::waitForBoxes(int count, int timeoutMs)
{
    // m_busy stays set during whileOpen, so a wait started from there can only time out.
    return QTest::qWaitFor([&] { return this->count() >= count && !m_busy; }, timeoutMs);
}

void ModalBox::poll()
{
    if (m_busy)
        return; // a QTRY in whileOpen runs the loop, and with it this timer, again
    QWidget* modal = QApplication::activeModalWidget();
    // The timeout counts from when this window was first seen as the modal one.
    if (modal != m_modal) {
        m_modal = modal;
        m_modalSince.start();
    }
    if (!modal)
        return;

    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box || m_modalSince.hasExpired(m_timeoutMs)) {
        if (!m_modalSince.hasExpired(m_timeoutMs))
            return; // a different modal window: give the test its time before ending it
        m_stuck = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    if (!box->isVisible())
        return;

    m_busy = true;
    Seen seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.standardButtons = box->standardButtons();
    seen.buttonCount = int(box->buttons().size());
    seen.textFormat = box->textFormat();
    seen.modality = box->windowModality();
    seen.stayOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    seen.parent = box->parentWidget();

    // whileOpen may run the event loop and the box may be deleted meanwhile.
    const QPointer<QMessageBox> guard(box);
    if (m_whileOpen)
        m_whileOpen(*box);
    if (guard) {
        if (QAbstractButton* ok = guard->button(QMessageBox::Ok))
            ok->click();
        else
            guard->reject();
    }
    m_seen.append(seen);
    // Forgetting the window restarts the clock even if the next box gets the same address.
    m_modal = nullptr;
    m_busy = false;
}

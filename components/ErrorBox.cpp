// SPDX-License-Identifier: MIT
#include "ErrorBox.h"

#include "core/Exception.h"
#include "desktop/StayOnTop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <deque>
#include <exception>
#include <utility>

namespace naksuri {
namespace {

struct PendingBox
{
    QString text;
    std::function<void()> afterClose;
};

// One box at a time. A failure while a box is open (a tick runs inside the box's loop) is queued
// and gets its own box once the open one is closed, instead of a second box stacked on top.
struct BoxQueue
{
    std::deque<PendingBox> pending;
    bool showing = false;
};

BoxQueue& boxQueue()
{
    static BoxQueue queue;
    return queue;
}

void execBox(const QString& text)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return; // no windowing: nothing to show the box with

    const QPointer<QWidget> previous = QApplication::activeWindow();
    {
        const StayOnTopLowered lowered;
        // Parented to the active window so that it is transient for it and centred on it; a
        // QPointer because a tick may destroy that window, and the box with it, while it is open.
        const QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Critical, QCoreApplication::applicationName(), text,
                            QMessageBox::Ok, previous.data());
        box->setTextFormat(Qt::PlainText); // a message is never markup
        box->setWindowModality(Qt::ApplicationModal);
        box->exec();
        delete box.data();
    }
    if (previous && previous->isVisible() && QApplication::activeWindow() != previous)
        previous->activateWindow();
}

struct Failure
{
    std::string message;
    std::function<void()> afterBox;
};

Failure failureOf(const std::exception_ptr& caught)
{
    try {
        std::rethrow_exception(caught);
    } catch (const Exception& e) {
        return {e.message(), e.afterBox()};
    } catch (const std::exception& e) {
        const char* what = e.what();
        return {what ? what : "", {}};
    } catch (...) {
        return {"Tuntematon virhe", {}};
    }
}

} // namespace

QString ErrorBox::textFor(std::string_view message)
{
    QString text = QString::fromUtf8(message.data(), qsizetype(message.size()));
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        text += u'.';
    return text;
}

void ErrorBox::show(std::string_view message, std::function<void()> afterClose)
{
    BoxQueue& queue = boxQueue();
    queue.pending.push_back({textFor(message), std::move(afterClose)});
    if (queue.showing)
        return; // the loop below, further up the stack, shows it when the open box is closed

    queue.showing = true;
    const auto done = qScopeGuard([&queue] { queue.showing = false; });
    while (!queue.pending.empty()) {
        PendingBox next = std::move(queue.pending.front());
        queue.pending.pop_front();
        execBox(next.text);
        runHandler(next.afterClose);
    }
}

bool runHandler(const std::function<void()>& handler)
{
    if (!handler)
        return true;
    std::exception_ptr caught;
    try {
        handler();
        return true;
    } catch (...) {
        caught = std::current_exception();
    }
    try {
        Failure failure = failureOf(caught);
        ErrorBox::show(failure.message, std::move(failure.afterBox));
    } catch (...) {
        // Out of memory while building the box: nothing is left to tell the user with, and
        // nothing may reach Qt's event dispatch.
    }
    return false;
}

} // namespace naksuri

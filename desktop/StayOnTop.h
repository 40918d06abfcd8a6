// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace naksuri {

// Switches a shown top-level window's stay-on-top state in place: the same
// native window, no hide, focus and position kept. Setting the state it already
// has does nothing.
void setStayOnTop(QWidget& window, bool on);
bool isStayOnTop(const QWidget& window);

// While alive, the program's visible stay-on-top windows are lowered into the
// normal band so that a modal box or dialog is never covered by them; they are
// raised again when it ends (a window that was not stay-on-top is left alone).
class StayOnTopLowered
{
public:
    StayOnTopLowered();
    ~StayOnTopLowered();
    StayOnTopLowered(const StayOnTopLowered&) = delete;
    StayOnTopLowered& operator=(const StayOnTopLowered&) = delete;

private:
    struct Private;
    Private* d;
};

} // namespace naksuri

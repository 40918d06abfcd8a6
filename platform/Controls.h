// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>

class QFont;
class QLabel;
class QPixmap;
class QString;
class QWidget;

namespace naksuri {

// A label that takes the size of its text in its font (the parent's font when
// none is given), as the windows were laid out with, so no text is cut off.
QLabel* textLabel(QWidget& parent, const char* name, const QString& text, QPoint topLeft,
                  const QFont* font = nullptr);

// A picture at its natural size from the top-left corner, cut off at the
// given rectangle's size (never stretched or centred).
QLabel* pictureLabel(QWidget& parent, const char* name, const QPixmap& picture, QRect geometry);

// Black text whatever the desktop's colour scheme: the time display and its
// colons are drawn so.
void setBlackText(QWidget& widget);

} // namespace naksuri

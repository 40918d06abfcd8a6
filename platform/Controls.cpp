// SPDX-License-Identifier: MIT
#include "Controls.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QString>

namespace naksuri {

// Builds named labels owned by their parent and recolours text; textLabel() sets the font before
// adjustSize(), since the size is measured with it, so that order must stay.
QLabel* textLabel(QWidget& parent, const char* name, const QString& text, QPoint topLeft,
                  const QFont* font)
{
    auto* label = new QLabel(text, &parent);
    label->setObjectName(QLatin1String(name));
    if (font)
        label->setFont(*font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->move(topLeft);
    label->adjustSize();
    return label;
}

QLabel* pictureLabel(QWidget& parent, const char* name, const QPixmap& picture, QRect geometry)
{
    auto* label = new QLabel(&parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(picture);
    // Without this QLabel would centre the picture vertically.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

void setBlackText(QWidget& widget)
{
    // Starts from a copy of the widget's palette, so its other colours stay as they are.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    widget.setPalette(palette);
}

} // namespace naksuri

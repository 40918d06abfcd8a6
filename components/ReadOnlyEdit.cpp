// SPDX-License-Identifier: MIT
#include "ReadOnlyEdit.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>

namespace naksuri {

ReadOnlyEdit::ReadOnlyEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    setReadOnly(true);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        update();
    });
    // As in an editable field, a caret that moves shows at once and blinks
    // afresh; a changed flash time (0: steady) applies at once.
    connect(this, &QLineEdit::cursorPositionChanged, this, &ReadOnlyEdit::restartBlink);
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this,
            &ReadOnlyEdit::restartBlink);
}

void ReadOnlyEdit::restartBlink()
{
    m_caretOn = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime >= 2)
        m_blink.start(flashTime / 2);
    else
        m_blink.stop();
    update();
}

void ReadOnlyEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    restartBlink();
}

void ReadOnlyEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    restartBlink();
}

void ReadOnlyEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!hasFocus() || !m_caretOn)
        return;
    // QLineEdit's cursor rectangle reaches 5 px to the left of the caret (and
    // as far to the right), so that a repaint covers the caret's edges.
    const QRect around = cursorRect();
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    // Inverting what lies beneath, as QLineEdit draws its own caret.
    QPainter painter(this);
    if (painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(QRect(around.left() + 5, around.top(), width, around.height() - 1),
                     palette().color(QPalette::Text));
}

} // namespace naksuri

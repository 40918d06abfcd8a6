// SPDX-License-Identifier: MIT
#include "Hint.h"

#include <QApplication>
#include <QLabel>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

namespace naksuri {
namespace {

int s_wakeUpDelay = 500;
constexpr int kNextHintDelay = 50;
constexpr int kHintDuration = 2500;

// Qt shows the next tooltip after a fixed 20 ms while its "fall asleep" window (opened when a tip
// shows) is running, and after the style's wake-up delay otherwise. To get 50 ms while a hint is
// on screen, the fall-asleep window is kept shut and the wake-up delay looks at the tip itself
// (it stays visible for a moment after the mouse left its control).
class HintStyle : public QProxyStyle
{
public:
    explicit HintStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        switch (hint) {
        case SH_ToolTip_WakeUpDelay:
            return QToolTip::isVisible() ? kNextHintDelay : s_wakeUpDelay;
        case SH_ToolTip_FallAsleepDelay:
            return 0;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
};

} // namespace

void installHintTimings(QApplication& app)
{
    if (dynamic_cast<HintStyle*>(QApplication::style()))
        return;
    // Built on a fresh instance of the current style, so a style chosen by the user stays.
    app.setStyle(new HintStyle(QApplication::style()->name()));
}

void setHintDelay(int milliseconds)
{
    s_wakeUpDelay = std::max(0, milliseconds);
}

void setHint(QWidget& widget, const QString& text)
{
    widget.setToolTip(text);
    widget.setToolTipDuration(kHintDuration);
    // A control without a caption is known by its hint; a window or a label
    // keeps its own title or text as its name and gets the hint as description.
    const auto* label = qobject_cast<const QLabel*>(&widget);
    if (!widget.isWindow() && !(label && !label->text().isEmpty()))
        widget.setAccessibleName(text);
    widget.setAccessibleDescription(text);
    // Hints show while another program is active too: the timer stays above it.
    widget.window()->setAttribute(Qt::WA_AlwaysShowToolTips);
}

} // namespace naksuri

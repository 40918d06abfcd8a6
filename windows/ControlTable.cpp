// SPDX-License-Identifier: MIT
#include "ControlTable.h"

#include "components/Fonts.h"
#include "components/GlyphInk.h"
#include "components/Hint.h"
#include "components/MaskEdit.h"
#include "components/ReadOnlyEdit.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <utility>
#include <vector>

namespace naksuri {

namespace {

// While focused, Space or an Enter with no Shift, Ctrl or Alt held clicks it.
// (An auto-default QPushButton would take Enter with any modifier.)
class BitmapButton : public QPushButton
{
public:
    explicit BitmapButton(QWidget* parent) : QPushButton(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        // Other keys, Space among them, keep QPushButton's own handling.
        if (key != Qt::Key_Return && key != Qt::Key_Enter) {
            QPushButton::keyPressEvent(event);
            return;
        }
        // Enter on the numeric keypad arrives with KeypadModifier set, so that bit is masked out
        // first: keypad Enter alone clicks, keypad Enter with Ctrl does not.
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            click();
        // Accepted even when a modifier kept it from clicking, so the key stops here and is not
        // passed on to the parent widget.
        event->accept();
    }
};

QLabel* makeLabel(const Control& row, QWidget& parent)
{
    auto* label = new QLabel(row.text, &parent);
    // QSize::isEmpty() is true as soon as width or height is zero or less, so a row that gives
    // only a position takes the path below. fitToText makes the same test; the two must stay
    // alike.
    if (!row.geometry.size().isEmpty()) {
        label->setGeometry(row.geometry);
        return label;
    }
    // Sized to its text once it has its font (fitToText).
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->move(row.geometry.topLeft());
    return label;
}

QLabel* makeWrappedLabel(const Control& row, QWidget& parent)
{
    auto* label = new QLabel(row.text, &parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    // Only the width is final; fitToText replaces the height once the font is set.
    label->setGeometry(row.geometry);
    return label;
}

// Labels take the size of their text in their font, as the windows were laid
// out with, so that no text is cut off; a wrapped one keeps its width.
void fitToText(const Control& row, QWidget& control)
{
    if (row.kind == ControlKind::Label && row.geometry.size().isEmpty())
        control.adjustSize();
    else if (row.kind == ControlKind::WrappedLabel)
        control.resize(control.width(), control.heightForWidth(control.width()));
}

QLabel* makePicture(const Control& row, QWidget& parent)
{
    // A Picture row must carry a picture: make() is called here without the check that withPicture
    // does.
    auto* label = new QLabel(&parent);
    if (row.picture.glyph)
        showGlyph(*label, row.picture.make());
    else
        label->setPixmap(row.picture.make());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(row.geometry);
    return label;
}

QFrame* makePanel(const Control& row, QWidget& parent)
{
    // Qt's sunken box draws exactly the two one-pixel bevels.
    auto* panel = new QFrame(&parent);
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setMidLineWidth(0);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setGeometry(row.geometry);
    return panel;
}

// Returns the button it was given, so that makeWidget can create and finish it in one expression.
// A row with no picture only gets its geometry.
QAbstractButton* withPicture(QAbstractButton* button, const Control& row)
{
    if (row.picture) {
        const QPixmap picture = row.picture.make();
        if (row.picture.glyph)
            showGlyph(*button, picture);
        else
            button->setIcon(picture);
        // Without this the style's default icon size would apply, and a larger picture would be
        // scaled down to it.
        button->setIconSize(picture.size());
    }
    button->setGeometry(row.geometry);
    return button;
}

QWidget* makeWidget(const Control& row, QWidget& parent)
{
    switch (row.kind) {
    case ControlKind::Label:
        return makeLabel(row, parent);
    case ControlKind::WrappedLabel:
        return makeWrappedLabel(row, parent);
    case ControlKind::Picture:
        return makePicture(row, parent);
    case ControlKind::Panel:
        return makePanel(row, parent);
    case ControlKind::TimeField: {
        auto* field = new MaskEdit(&parent);
        field->setGeometry(row.geometry);
        field->setFieldText(row.text.toStdString());
        return field;
    }
    case ControlKind::SampleField: {
        auto* field = new ReadOnlyEdit(row.text, &parent);
        field->setGeometry(row.geometry);
        return field;
    }
    case ControlKind::SpeedButton: {
        auto* button = new QToolButton(&parent);
        // A click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        return withPicture(button, row);
    }
    case ControlKind::BitmapButton:
        return withPicture(new BitmapButton(&parent), row);
    case ControlKind::Button:
        return withPicture(new QPushButton(row.text, &parent), row);
    }
    // makeControl uses the result unchecked, so a new ControlKind needs a case above.
    return nullptr;
}

// Kinds that buildControls does not raise, so they end up beneath the raised siblings.
bool isDrawnOnParent(ControlKind kind)
{
    return kind == ControlKind::Label || kind == ControlKind::WrappedLabel ||
           kind == ControlKind::Picture || kind == ControlKind::SpeedButton;
}

// Family::Parent would get Arial here; makeControl therefore leaves such rows out and lets the
// control inherit its font.
QFont fontOf(const ControlFont& font)
{
    return font.family == ControlFont::Family::System ? systemFont(font.pixels)
                                                      : arialFont(font.pixels, true);
}

// Makes one row's control, with everything but its place in the stacking and
// the tab order.
QWidget* makeControl(const Control& row, QWidget& window)
{
    // The parent is found by the object name set below, so its row must come before the rows of
    // its children.
    QWidget* parent = row.parent ? window.findChild<QWidget*>(QLatin1String(row.parent)) : &window;
    Q_ASSERT(parent);
    QWidget* control = makeWidget(row, *parent);
    control->setObjectName(QLatin1String(row.name));
    // The font must be set before fitToText, which measures the text with it.
    if (row.font.family != ControlFont::Family::Parent)
        control->setFont(fontOf(row.font));
    fitToText(row, *control);
    if (!row.hint.isEmpty())
        setHint(*control, row.hint);
    // Called last, when name, font, size and hint are in place.
    if (row.member)
        row.member(window, control);
    return control;
}

} // namespace

// Works in two passes, with made[i] belonging to table[i]. Raising waits until all controls exist,
// because a new child starts on top of its siblings: for a panel followed by a label in the same
// parent, the label is on top at first, and the second pass lifts the panel above it.
void buildControls(QWidget& window, std::span<const Control> table)
{
    std::vector<QWidget*> made;
    for (const Control& row : table)
        made.push_back(makeControl(row, window));
    std::vector<std::pair<int, QWidget*>> tabStops;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!isDrawnOnParent(table[i].kind))
            made[i]->raise();
        // A negative tabOrder leaves the control out of the chain set below.
        if (table[i].tabOrder >= 0)
            tabStops.emplace_back(table[i].tabOrder, made[i]);
    }
    // Only the order of the numbers counts, so gaps do no harm, but std::sort leaves the order of
    // equal ones open.
    std::sort(tabStops.begin(), tabStops.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Links neighbours from the front: orders 5, 0, 2 give the calls 0 to 2, then 2 to 5. With
    // fewer than two stops nothing is called.
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1].second, tabStops[i].second);
}

} // namespace naksuri

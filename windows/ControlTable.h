// SPDX-License-Identifier: MIT
#pragma once

#include "resources/Pictures.h"

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <span>
#include <type_traits>

class QWidget;

namespace naksuri {

// A window's controls as data: one row per control, in creation order, read by
// one builder (buildControls), so that a window's layout reads like its form.
// What the controls do is no part of it: each window connects its controls'
// events to its handlers in its own file, after building them.

// What a control is, and so how it is made.
enum class ControlKind
{
    Label,        // text drawn on its parent; takes its text's size unless given one
    WrappedLabel, // text wrapped at word boundaries within its width, as high as its lines
    Picture,      // a picture at its natural size from the top-left corner, cut off at the
                  // control's size
    Panel,        // a box with a lowered outer and a raised inner bevel; holds controls
    TimeField,    // a two-position time field (MaskEdit)
    SampleField,  // a read-only field that still shows a caret (ReadOnlyEdit)
    SpeedButton,  // a picture button drawn on the window; never takes the focus
    BitmapButton, // a picture push button: Space or an Enter without Shift, Ctrl or Alt
                  // clicks it while it has the focus
    Button,       // a push button with a caption, and maybe a picture beside it
};

// A control's font by character height in pixels; by default its parent's.
struct ControlFont
{
    enum class Family
    {
        Parent,
        ArialBold,
        System, // the time fields' bold font, sized by its character cell
    };
    Family family = Family::Parent;
    int pixels = 0;

    static constexpr ControlFont arialBold(int pixels) { return {Family::ArialBold, pixels}; }
    static constexpr ControlFont system(int cellHeight) { return {Family::System, cellHeight}; }
};

// A control's picture: made when the control is, at its natural size.
struct ControlPicture
{
    QPixmap (*make)() = nullptr;
    // A button glyph, drawn for a light face: on a dark one its black ink is
    // drawn in the text colour (showGlyph), whenever the palette changes.
    bool glyph = false;

    constexpr ControlPicture() = default;
    // NOLINTNEXTLINE: the table names a plain picture bare
    constexpr ControlPicture(QPixmap (*make)(), bool glyph = false) : make(make), glyph(glyph) {}
    constexpr explicit operator bool() const { return make != nullptr; }
};

// One row of a window's control table.
struct Control
{
    ControlKind kind;
    const char* name;
    // Stores the made control in the window's member: into<&Window::Member>.
    void (*member)(QWidget& window, QWidget* made) = nullptr;
    // The name of a panel made earlier in the table; the window itself if none.
    const char* parent = nullptr;
    // Left and top within the parent, width and height.
    QRect geometry = {};
    QString text = {};
    QString hint = {};
    ControlPicture picture = {};
    ControlFont font = {};
    // Controls that take the keyboard focus: their place in the tab order.
    int tabOrder = -1;
};

// The geometry of a label that takes its text's size.
constexpr QRect at(int left, int top)
{
    return {left, top, 0, 0};
}

namespace detail {
template <typename> struct MemberOf;
template <typename Type, typename Class> struct MemberOf<Type Class::*>
{
    using Window = Class;
    using Value = Type;
};
} // namespace detail

// The table's way to name a window's member that holds a control.
template <auto Member> void into(QWidget& window, QWidget* made)
{
    using Of = detail::MemberOf<decltype(Member)>;
    using Widget = std::remove_pointer_t<typename Of::Value>;
    static_cast<typename Of::Window&>(window).*Member = qobject_cast<Widget*>(made);
}

// The table's pictures: a button glyph's normal half, or the whole bitmap with
// its greyed twin.
template <Glyph G> inline constexpr ControlPicture glyph{[] { return glyphNormal(G); }, true};
template <Glyph G> inline constexpr ControlPicture wholeGlyph{[] { return glyphBitmap(G); }, true};

// Makes a window's controls from its table, in the table's order, each in its
// member, with its name, font and hint (also its accessible name). Controls
// drawn on their parent (labels, pictures, speed buttons) lie beneath the
// windowed ones (panels, fields, push buttons), which stack in table order; the
// tab order follows the table's tabOrder column.
void buildControls(QWidget& window, std::span<const Control> table);

} // namespace naksuri

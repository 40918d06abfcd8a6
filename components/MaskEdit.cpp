// SPDX-License-Identifier: MIT
#include "MaskEdit.h"

#include "ErrorBox.h"
#include "core/FieldText.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <optional>
#include <utility>

namespace naksuri {
namespace {

constexpr int kPositions = int(FieldWidth);

bool isFieldChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u' ';
}

// Qt's "#" also admits other Unicode digits (such as "²") and drops what it cannot take, shifting
// the rest; a position holds only ASCII digits, signs and blanks, anything else arrives as a blank.
QString toFieldChars(QString text)
{
    for (QChar& c : text) {
        if (!isFieldChar(c))
            c = u' ';
    }
    return text;
}

// The 8-bit character a key types, if it types one: Backspace, Enter and Esc do, Ctrl+letter
// gives its control character (Ctrl+V is '\x16'), Alt and Meta chords and Delete type nothing.
// A character outside Latin-1 becomes '?', which no handler takes for a digit.
std::optional<char> typedChar(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const int key = event.key();
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return std::nullopt;
    case Qt::Key_Backspace:
        return keys::Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return keys::Enter;
    case Qt::Key_Escape:
        return keys::Escape;
    default:
        break;
    }
    if (modifiers & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return static_cast<char>(key - Qt::Key_A + 1);
        return std::nullopt;
    }
    const QString text = event.text();
    if (text.isEmpty())
        return std::nullopt;
    const char16_t c = text.front().unicode();
    if (c < 0x20 || c == 0x7f)
        return std::nullopt;
    return c <= 0xff ? static_cast<char>(c) : '?';
}

// The field's own key-down editing.
bool isEditingKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("##; "));
    setMaxLength(kPositions);
    // Text reaches the field by typed keys and pastes only, each through its own path below.
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    m_escText = displayText();
    // Any write by the program (setText included) is a text Esc goes back to.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!isModified())
            m_escText = displayText();
    });
}

std::string MaskEdit::fieldText() const
{
    const QString shown = displayText();
    std::string text(kPositions, ' ');
    for (int i = 0; i < kPositions && i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        text[std::size_t(i)] = isFieldChar(c) ? static_cast<char>(c.unicode()) : ' ';
    }
    return text;
}

void MaskEdit::setFieldText(std::string_view text)
{
    const std::string shown = shownFieldText(text);
    writeText(toFieldChars(QString::fromLatin1(shown.data(), qsizetype(shown.size()))));
}

void MaskEdit::writeText(const QString& text)
{
    // Rewriting the same text leaves caret, selection and the modified state alone, so a tick that
    // writes what the field already shows does not disturb typing.
    if (displayText() != text) {
        setText(text);
        // The caret goes to the first position, where the next digit is taken (QLineEdit would
        // leave it behind the last one, where no digit goes).
        setCursorPosition(0);
    }
    m_escText = displayText();
}

void MaskEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        event->ignore(); // focus movement belongs to the window
        return;
    }
    // Every other key ends here: a window never sees a key its focused field had (F1 must open
    // help once), and Enter never reaches a dialog's default button.
    event->accept();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const QPointer<MaskEdit> self(this);

    // 1. The key-down handler. Copied, as the key-press one below: a handler may replace the
    // handlers or destroy the field.
    if (const auto keyDown = onKeyDown) {
        if (!runHandler([&] { keyDown(key, modifiers); }) || !self)
            return;
    }

    // 2. The field's own key-down editing.
    if (isEditingKey(key)) {
        QLineEdit::keyPressEvent(event);
        event->accept();
    } else if (key == Qt::Key_Insert) {
        if (event->matches(QKeySequence::Paste))
            pasteThroughMask(QClipboard::Clipboard);
        else if (event->matches(QKeySequence::Copy))
            copy();
    } else if (key == Qt::Key_Menu) {
        event->ignore(); // let Qt turn it into a context menu
    }

    // 3. The key-press handler for a typed character; if it raises, the character is not taken.
    const std::optional<char> typed = typedChar(*event);
    if (!typed)
        return;
    if (const auto keyPress = onKeyPress) {
        if (!runHandler([&] { keyPress(*typed); }) || !self)
            return;
    }

    // 4. The field's own handling of the character.
    handleTypedChar(*typed, event);
}

void MaskEdit::handleTypedChar(char key, QKeyEvent* event)
{
    switch (key) {
    case keys::Backspace:
        return; // its blanking was done when the key went down
    case keys::Enter:
        // The mask admits blanks everywhere, so the check always passes; QLineEdit emits
        // returnPressed() and editingFinished().
        QLineEdit::keyPressEvent(event);
        event->accept();
        return;
    case keys::Escape:
        if (isModified())
            writeText(m_escText);
        return;
    default:
        break;
    }
    const QChar c = QChar::fromLatin1(key);
    // Control characters (Ctrl+V, Ctrl+C ...) do nothing more; a character the mask refuses
    // leaves the text and the selection as they are.
    if (isFieldChar(c))
        insert(QString(c)); // over a selection: blanks it, then fills from its start
}

void MaskEdit::enter()
{
    // Focus given in an inactive window only arrives with the activation, as a window-activation
    // focus-in like any return to the window; this one is an entry.
    m_enterOnActivation = !isActiveWindow();
    setFocus(Qt::OtherFocusReason);
}

void MaskEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    const bool entered = std::exchange(m_enterOnActivation, false);
    switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
        if (!entered)
            return; // back in the window from another one: still the same visit
        selectAll();
        break;
    case Qt::PopupFocusReason:
        return; // back from the context menu: still the same visit
    case Qt::MouseFocusReason:
        break; // the caret stays where the click put it
    default:
        // With a mask QLineEdit only moves the caret to the first blank; entering a time field
        // by keyboard or from code selects it whole, so the next digit replaces both positions.
        selectAll();
        break;
    }
    m_escText = displayText();
    setModified(false);
}

void MaskEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // Our own menu rather than QLineEdit's, whose Paste would bypass the blanking of characters a
    // position cannot hold.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !isReadOnly();
    const bool selected = hasSelectedText();
    const auto add = [menu](const QString& text, const char* name, bool enabled, auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, menu, slot);
    };
    add(QStringLiteral("&Kumoa"), "edit-undo", editable && isUndoAvailable(), [this] { undo(); });
    menu->addSeparator();
    add(QStringLiteral("&Leikkaa"), "edit-cut", editable && selected, [this] { cut(); });
    add(QStringLiteral("K&opioi"), "edit-copy", selected, [this] { copy(); });
    add(QStringLiteral("L&iit\u00e4"), "edit-paste",
        editable && !QGuiApplication::clipboard()->text().isEmpty(),
        [this] { pasteThroughMask(QClipboard::Clipboard); });
    add(QStringLiteral("&Poista"), "edit-delete", editable && selected, [this] { del(); });
    menu->addSeparator();
    add(QStringLiteral("&Valitse kaikki"), "select-all", true, [this] { selectAll(); });
    menu->popup(event->globalPos());
}

void MaskEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        pasteThroughMask(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void MaskEdit::pasteThroughMask(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    const QString text = QGuiApplication::clipboard()->text(mode).left(kPositions);
    if (!text.isEmpty())
        insert(toFieldChars(text));
}

} // namespace naksuri

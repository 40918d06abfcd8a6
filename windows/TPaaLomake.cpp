// SPDX-License-Identifier: MIT
#include "TPaaLomake.h"

#include "ControlTable.h"
#include "Maker.h"
#include "Tohjet.h"
#include "components/ErrorBox.h"
#include "components/Fonts.h"
#include "components/Hint.h"
#include "components/MaskEdit.h"
#include "components/MediaPlayer.h"
#include "components/Timer.h"
#include "desktop/SleepInhibitor.h"
#include "desktop/StayOnTop.h"
#include "desktop/WindowFrame.h"
#include "resources/Pictures.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace naksuri {

using namespace Qt::StringLiterals;

namespace {

constexpr QSize ClientSize(113, 20);

// The main window's form, in stacking order: the label and the speed buttons
// are drawn beneath the fields, and the stop button lies above the start
// button.
const Control MainWindowControls[] = {
    {.kind = ControlKind::Label,
     .name = "Label3",
     .member = into<&TPaaLomake::Label3>,
     .geometry = {21, 0, 6, 19},
     .text = u":"_s,
     .hint = copyrightNotice() + u" Versio 1.0"_s,
     .font = ControlFont::arialBold(16)},
    {.kind = ControlKind::SpeedButton,
     .name = "WavFile",
     .member = into<&TPaaLomake::WavFile>,
     .geometry = {72, 0, 20, 20},
     .hint = u"Valitse \u00e4\u00e4nitiedosto"_s,
     .picture = glyph<Glyph::Sound>},
    {.kind = ControlKind::SpeedButton,
     .name = "Help",
     .member = into<&TPaaLomake::Help>,
     .geometry = {93, 0, 19, 20},
     .hint = u"Ohje"_s,
     .picture = glyph<Glyph::Help>},
    {.kind = ControlKind::TimeField,
     .name = "MaskEdit2",
     .member = into<&TPaaLomake::MaskEdit2>,
     .geometry = {27, 0, 22, 24},
     .text = u"00"_s,
     .hint = u"Anna sekunnit"_s,
     .font = ControlFont::system(16),
     .tabOrder = 1},
    {.kind = ControlKind::TimeField,
     .name = "MaskEdit1",
     .member = into<&TPaaLomake::MaskEdit1>,
     .geometry = {1, 0, 22, 24},
     .text = u"00"_s,
     .hint = u"Anna minuutit"_s,
     .font = ControlFont::system(13),
     .tabOrder = 0},
    {.kind = ControlKind::BitmapButton,
     .name = "alkaa",
     .member = into<&TPaaLomake::alkaa>,
     .geometry = {52, 0, 19, 20},
     .hint = u"K\u00e4ynnist\u00e4"_s,
     .picture = glyph<Glyph::Start>,
     .tabOrder = 2},
    {.kind = ControlKind::BitmapButton,
     .name = "seis",
     .member = into<&TPaaLomake::seis>,
     .geometry = {53, 0, 19, 19},
     .hint = u"Pys\u00e4ytt\u00e4\u00e4"_s,
     .picture = glyph<Glyph::Stop>,
     .tabOrder = 3},
};

} // namespace

// A fixed-size window with a close box only. It is an ordinary window rather
// than a utility one so that desktops give the program its one taskbar entry.
TPaaLomake::TPaaLomake(Timer::Clock clock)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("PaaLomake"));
    setWindowTitle(QStringLiteral("Naksuri"));
    setWindowIcon(eggIcon());
    setFixedSize(ClientSize);
    setFont(arialFont(13, true));
    setHint(*this, copyrightNotice());
    createControls(std::move(clock));
    FormCreate();
}

TPaaLomake::~TPaaLomake() = default;

void TPaaLomake::createControls(Timer::Clock clock)
{
    Timer1 = new Timer(this, std::move(clock));
    MediaPlayer1 = new MediaPlayer(this);
    buildControls(*this, MainWindowControls);

    // What each control does: its events and the handlers they run. Every
    // handler runs under the error box (runHandler); a field runs its two key
    // handlers so itself, between its own stages of a key
    // (MaskEdit::keyPressEvent). An input error's field is entered afresh once
    // its box is closed, a step the error carries.
    connect(Timer1, &Timer::timeout, this, [this] { runHandler([this] { Timer1Timer(); }); });
    connect(alkaa, &QPushButton::clicked, this, [this] { runHandler([this] { AlkaaClick(); }); });
    connect(seis, &QPushButton::clicked, this, [this] { runHandler([this] { SeisClick(); }); });
    connect(WavFile, &QToolButton::clicked, this,
            [this] { runHandler([this] { WavfileClick(); }); });
    connect(Help, &QToolButton::clicked, this, [this] { runHandler([this] { HelpClick(); }); });
    MaskEdit1->onKeyDown = [this](int Key, Qt::KeyboardModifiers Shift) {
        MaskEdit1KeyDown(Key, Shift);
    };
    MaskEdit1->onKeyPress = [this](char Key) { MaskEdit1KeyPress(Key); };
    MaskEdit2->onKeyDown = [this](int Key, Qt::KeyboardModifiers Shift) {
        MaskEdit2KeyDown(Key, Shift);
    };
    MaskEdit2->onKeyPress = [this](char Key) { MaskEdit2KeyPress(Key); };

    // Entered with its text selected when the window first becomes active.
    MaskEdit1->enter();

    OpenDialog1.setDefaultExt(u"wav"_s);
    OpenDialog1.setFileName(u"*.wav"_s);
    OpenDialog1.setFilter(u"Sound  (*.wav)|*.wav"_s);
}

void TPaaLomake::FormCreate()
{
    m_run.setAaniValittu(false);
    seis->hide();
    alkaa->show();
    // Hints come up once the mouse has rested 300 ms, in every window alike.
    setHintDelay(300);
}

void TPaaLomake::AlkaaClick()
{
    m_run.start();
}

void TPaaLomake::Timer1Timer()
{
    m_run.tick();
}

void TPaaLomake::SeisClick()
{
    m_run.stop();
}

void TPaaLomake::MaskEdit1KeyPress(char Key)
{
    m_run.minutesKeyPress(Key);
}

void TPaaLomake::MaskEdit2KeyPress(char Key)
{
    m_run.secondsKeyPress(Key);
}

void TPaaLomake::WavfileClick()
{
    // The dialog, and an error box if the file cannot be opened, each lower
    // this window out of the stay-on-top layer while they are open and raise
    // it again when they close.
    if (OpenDialog1.execute()) {
        MediaPlayer1->setFileName(OpenDialog1.fileName());
        // A failed open has closed the old sound, but the choice stands: the
        // next expiry finds no device open and says so in the error box,
        // rather than letting 00:00 pass in silence.
        if (!MediaPlayer1->fileName().isEmpty() && runHandler([this] { MediaPlayer1->open(); }))
            m_run.setAaniValittu(true);
    }
    reenterField(TimeField::Minutes);
}

void TPaaLomake::HelpClick()
{
    if (!m_ohjet)
        return;
    m_ohjet->placeAbove();
    // The help window, which stays on top as well, is mapped while this window
    // is out of that layer; regaining the layer afterwards puts this window,
    // which keeps the activation, at the top of it again.
    setStayOnTop(*this, false);
    if (m_ohjet->isHidden()) {
        // The help window comes up without taking the activation: the main
        // window keeps it (and the user goes on typing), instead of a race
        // between the window manager focusing the new window and our request
        // to focus the main window again.
        m_ohjet->setAttribute(Qt::WA_ShowWithoutActivating, true);
        m_ohjet->show();
        m_ohjet->setAttribute(Qt::WA_ShowWithoutActivating, false);
    } else if (m_ohjet->isMinimized()) {
        // Some window managers draw a minimise box the window did not ask
        // for; a window minimised with it counts as open and must come back,
        // and the user goes on typing the time.
        m_ohjet->restore([this] {
            activateWindow();
            reenterField(TimeField::Minutes);
        });
    }
    setStayOnTop(*this, true);
    reenterField(TimeField::Minutes);
}

void TPaaLomake::FormKeyDown(int Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_F1)
        HelpClick();
}

void TPaaLomake::MaskEdit1KeyDown(int Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_F1)
        HelpClick();
}

void TPaaLomake::MaskEdit2KeyDown(int Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_F1)
        HelpClick();
}

void TPaaLomake::keyPressEvent(QKeyEvent* event)
{
    // The window's own key-down sees a key only while no control has the
    // focus; keys that a focused button ignores and passes up must not count.
    QWidget* focused = focusWidget();
    if (focused == nullptr || focused == this) {
        runHandler([&] { FormKeyDown(event->key(), event->modifiers()); });
    }
    QWidget::keyPressEvent(event);
}

void TPaaLomake::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_centred)
        return;
    // Centred once, at the first showing; afterwards it stays where it is dragged.
    m_centred = true;
    placeByOuterFrame(*this, [](QSize outer) {
        const QRect screen = nativeScreenGeometry();
        return QPoint(screen.x() + std::max(0, (screen.width() - outer.width()) / 2),
                      screen.y() + std::max(0, (screen.height() - outer.height()) / 2));
    });
}

void TPaaLomake::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program at once, whatever else is open.
    event->accept();
    QCoreApplication::quit();
}

std::string TPaaLomake::fieldText(TimeField which) const
{
    return field(which)->fieldText();
}

void TPaaLomake::setFieldText(TimeField which, std::string_view text)
{
    field(which)->setFieldText(text);
}

void TPaaLomake::setButtonVisible(Button which, bool visible)
{
    QWidget* button = which == Button::Start  ? static_cast<QWidget*>(alkaa)
                      : which == Button::Stop ? static_cast<QWidget*>(seis)
                                              : static_cast<QWidget*>(WavFile);
    // A focused button that hides itself leaves the focus on the window, not
    // on the next control, so F1 still reaches the window's own key handler.
    if (!visible && button->hasFocus())
        setFocus(Qt::OtherFocusReason);
    button->setVisible(visible);
}

void TPaaLomake::setTimerEnabled(bool enabled)
{
    Timer1->setEnabled(enabled);
    // A countdown runs exactly while the timer is enabled; the alarm must ring
    // even where the desktop would suspend an idle machine meanwhile.
    if (enabled) {
        if (!m_awake)
            m_awake = std::make_unique<SleepInhibitor>(*this, windowTitle(), u"Ajastin k\u00e4y"_s);
        m_awake->hold();
    } else if (m_awake) {
        m_awake->release();
    }
}

bool TPaaLomake::timerEnabled() const
{
    return Timer1->isEnabled();
}

void TPaaLomake::reenterField(TimeField which)
{
    // Through the other field, so the wanted one is entered afresh even when it
    // has the focus already.
    MaskEdit* other = field(which == TimeField::Minutes ? TimeField::Seconds : TimeField::Minutes);
    if (!isActiveWindow())
        activateWindow();
    other->enter();
    field(which)->enter();
}

void TPaaLomake::focusField(TimeField which)
{
    field(which)->setFocus(Qt::OtherFocusReason);
}

void TPaaLomake::playAlarm()
{
    // Starting the sound output takes milliseconds. The expiry's 00:00 and
    // buttons are put on screen first, so the countdown ends on time to the
    // eye. A play that has to wait for the sound server waits beside the event
    // loop, and if the server does not take the sound the reason comes back
    // here and gets its error box, as a failure raised at once does.
    QTimer::singleShot(0, this, [this] {
        repaint();
        runHandler([this] {
            MediaPlayer1->play([](const QString& reason) { ErrorBox::show(reason.toStdString()); });
        });
    });
}

MaskEdit* TPaaLomake::field(TimeField which) const
{
    return which == TimeField::Minutes ? MaskEdit1 : MaskEdit2;
}

} // namespace naksuri

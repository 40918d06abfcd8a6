// SPDX-License-Identifier: MIT
#pragma once

#include "components/OpenDialog.h"
#include "components/Timer.h"
#include "core/CountdownRun.h"
#include "core/MainWindowOperations.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace naksuri {

class MaskEdit;
class MediaPlayer;
class SleepInhibitor;
class Tohjet;

// The main window: two time fields, the start, stop, sound and help buttons,
// the one-second timer and the alarm sound. It only wires widgets to the
// countdown run; the rules live there.
class TPaaLomake : public QWidget, private MainWindowOperations
{
    Q_OBJECT

public:
    // The one-second tick runs on `clock`.
    explicit TPaaLomake(Timer::Clock clock);
    ~TPaaLomake() override;

    // The help window that the help button and F1 open.
    void setHelpWindow(Tohjet* ohjet) { m_ohjet = ohjet; }

    // Event handlers, one per bound event.
    void AlkaaClick();
    void Timer1Timer();
    void SeisClick();
    void FormCreate();
    void MaskEdit1KeyPress(char Key);
    void MaskEdit2KeyPress(char Key);
    void WavfileClick();
    void HelpClick();
    void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    void MaskEdit1KeyDown(int Key, Qt::KeyboardModifiers Shift);
    void MaskEdit2KeyDown(int Key, Qt::KeyboardModifiers Shift);

    // Components, in definition order.
    Timer* Timer1 = nullptr;
    MediaPlayer* MediaPlayer1 = nullptr;
    QLabel* Label3 = nullptr;
    MaskEdit* MaskEdit2 = nullptr;
    MaskEdit* MaskEdit1 = nullptr;
    OpenDialog OpenDialog1;
    QToolButton* WavFile = nullptr;
    QToolButton* Help = nullptr;
    QPushButton* alkaa = nullptr;
    QPushButton* seis = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Tests read the countdown's state through it (tests/support/TestProbe.h).
    friend class TestProbe;

    // What the countdown run needs of the window.
    std::string fieldText(TimeField field) const override;
    void setFieldText(TimeField field, std::string_view text) override;
    void setButtonVisible(Button button, bool visible) override;
    void setTimerEnabled(bool enabled) override;
    bool timerEnabled() const override;
    void reenterField(TimeField field) override;
    void focusField(TimeField field) override;
    void playAlarm() override;

    MaskEdit* field(TimeField which) const;
    void createControls(Timer::Clock clock);

    CountdownRun m_run{*this};
    Tohjet* m_ohjet = nullptr;
    bool m_centred = false;
    // Keeps the machine from suspending on its own while a countdown runs;
    // made at the first start, so start-up touches no D-Bus.
    std::unique_ptr<SleepInhibitor> m_awake;
};

} // namespace naksuri

// SPDX-License-Identifier: MIT
#include "CountdownRun.h"

#include "FieldText.h"
#include "NumeroKenttaVirhe.h"

#include <algorithm>

namespace naksuri {

namespace {

constexpr std::int32_t MaxCount = 59;
constexpr std::string_view ZeroText = "00";

// The fields take digits only; Backspace, Enter and Esc still reach them as
// characters and have their own meaning.
bool isAcceptedKey(char key)
{
    return (key >= '0' && key <= '9') || key == keys::Backspace || key == keys::Enter ||
           key == keys::Escape;
}

} // namespace

CountdownRun::CountdownRun(MainWindowOperations& window) : m_window(window) {}

void CountdownRun::raiseInputError(std::optional<TimeField> reenterAfterBox,
                                   std::string_view message)
{
    throw NumeroKenttaVirhe(std::string(message), reenterAfterBox, &m_window);
}

void CountdownRun::start()
{
    // Texts and counts are assigned before their checks on purpose: a failed
    // start leaves them as read, and a running countdown goes on with them.
    m_AlkuMinuutit = savedStartText(m_window.fieldText(TimeField::Minutes));
    const FieldReading minutes = LueKentta(m_AlkuMinuutit);
    m_Minuutit = minutes.count;
    if (m_Minuutit > MaxCount)
        raiseInputError(TimeField::Minutes, messages::MinutesOver59);
    m_window.setFieldText(TimeField::Minutes, minutes.normalised);

    m_AlkuSekunnit = savedStartText(m_window.fieldText(TimeField::Seconds));
    const FieldReading seconds = LueKentta(m_AlkuSekunnit);
    m_Sekunnit = seconds.count;
    if (m_Sekunnit > MaxCount)
        raiseInputError(TimeField::Seconds, messages::SecondsOver59);
    m_window.setFieldText(TimeField::Seconds, seconds.normalised);

    if (m_Minuutit == 0 && m_Sekunnit == 0) {
        m_window.reenterField(TimeField::Minutes);
        raiseInputError(std::nullopt, messages::BothZeroOnStart);
    }

    m_window.setButtonVisible(Button::Start, false);
    m_window.setButtonVisible(Button::Sound, false);
    m_window.setButtonVisible(Button::Stop, true);
    m_window.setTimerEnabled(true);
}

void CountdownRun::tick()
{
    --m_Sekunnit;
    if (m_Sekunnit < 0 && m_Minuutit > 0) {
        --m_Minuutit;
        m_Sekunnit = MaxCount;
    }
    // Edits during a run can leave nothing to count (a failed zero start, Enter
    // with 00 minutes at m:00). Expire then rather than count into negative
    // seconds that only a stop would end.
    if (m_Minuutit <= 0 && m_Sekunnit <= 0) {
        expire();
        return;
    }
    m_window.setFieldText(TimeField::Minutes, NayttoTeksti(m_Minuutit));
    m_window.setFieldText(TimeField::Seconds, NayttoTeksti(m_Sekunnit));
}

void CountdownRun::expire()
{
    m_Minuutit = 0;
    m_Sekunnit = 0;
    m_window.setTimerEnabled(false);
    m_window.setButtonVisible(Button::Stop, false);
    m_window.setButtonVisible(Button::Start, true);
    m_window.setButtonVisible(Button::Sound, true);
    m_window.setFieldText(TimeField::Minutes, NayttoTeksti(m_Minuutit));
    m_window.setFieldText(TimeField::Seconds, NayttoTeksti(m_Sekunnit));
    // Last: a sound that fails to play leaves the window as a finished
    // countdown, and its failure ends the tick.
    if (m_AaniValittu)
        m_window.playAlarm();
}

void CountdownRun::stop()
{
    m_window.setTimerEnabled(false);
    m_window.setButtonVisible(Button::Stop, false);
    m_window.setButtonVisible(Button::Start, true);
    m_window.setButtonVisible(Button::Sound, true);
    // The texts go back exactly as they were read, blanks and signs included.
    m_window.setFieldText(TimeField::Minutes, m_AlkuMinuutit);
    m_window.setFieldText(TimeField::Seconds, m_AlkuSekunnit);
    m_window.reenterField(TimeField::Minutes);
}

void CountdownRun::minutesKeyPress(char key)
{
    m_window.setButtonVisible(Button::Start, true);
    if (!isAcceptedKey(key)) {
        m_window.reenterField(TimeField::Minutes);
        raiseInputError(std::nullopt, messages::OnlyWholeNumbers);
    }

    if (key == keys::Enter) {
        // Takes effect at once, also in a running countdown. An over-59 count
        // is lowered here while the typed digits stay; a start refuses them.
        const FieldReading minutes = LueKentta(m_window.fieldText(TimeField::Minutes));
        m_Minuutit = std::min(minutes.count, MaxCount);
        m_window.setFieldText(TimeField::Minutes, minutes.normalised);
        m_window.focusField(TimeField::Seconds);
    } else if (key == keys::Escape && !m_window.timerEnabled()) {
        m_window.setFieldText(TimeField::Minutes, ZeroText);
        m_window.setFieldText(TimeField::Seconds, ZeroText);
        m_window.reenterField(TimeField::Minutes);
    }
}

void CountdownRun::secondsKeyPress(char key)
{
    m_window.setButtonVisible(Button::Start, true);
    if (!isAcceptedKey(key)) {
        m_window.reenterField(TimeField::Seconds);
        raiseInputError(std::nullopt, messages::OnlyWholeNumbers);
    }

    if (key == keys::Enter) {
        // Only the literal "00" in both is caught here; other zero texts reach
        // the start action and its own (differently worded) zero error.
        if (m_window.fieldText(TimeField::Minutes) == ZeroText &&
            m_window.fieldText(TimeField::Seconds) == ZeroText) {
            m_window.reenterField(TimeField::Seconds);
            raiseInputError(std::nullopt, messages::BothZeroOnEnter);
        }
        m_window.focusField(TimeField::Minutes);
        start();
    } else if (key == keys::Escape) {
        m_window.reenterField(TimeField::Minutes);
        stop();
    }
}

} // namespace naksuri

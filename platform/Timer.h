// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>

namespace naksuri {

// The one-second tick. A precise timer: a coarse one may fire up to 5 % early,
// which an egg timer cannot afford. Enabling an enabled timer changes nothing,
// so its current period runs on; enabling a disabled one starts a fresh period.
class Timer : public QObject
{
    Q_OBJECT

public:
    explicit Timer(QObject* parent = nullptr);

    bool isEnabled() const { return m_timer.isActive(); }
    void setEnabled(bool enabled);

    int interval() const { return m_timer.interval(); }
    void setInterval(int milliseconds);

signals:
    void timeout();

private:
    QTimer m_timer;
};

} // namespace naksuri

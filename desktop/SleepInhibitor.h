// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class QDBusPendingCallWatcher;
class QWidget;

namespace naksuri {

// Asks the desktop not to suspend the machine on its own while held, and lets
// go when released. It asks for nothing else: the screen still blanks and
// locks, and the user's own suspend still works. First through the desktop
// portal's Inhibit (GNOME, KDE), then, where the portal is missing or refuses
// (Xfce's portal backend refuses anything but idle), through the power
// manager's own Inhibit (Xfce). Both are tied to the program's bus connection,
// so the session lets go by itself when the program dies.
//
// Every call is asynchronous, and nothing touches D-Bus before the first
// hold(). At most one inhibition exists at any time: a release while an
// answer is still awaited lets go as soon as the answer comes.
class SleepInhibitor : public QObject
{
    Q_OBJECT

public:
    // `window` is the main window the portal may name in its dialogs;
    // `application` and `reason` are what desktops list for the inhibition.
    SleepInhibitor(const QWidget& window, QString application, QString reason);
    ~SleepInhibitor() override;

    void hold();
    void release();

private:
    enum class State
    {
        Idle,
        AskingPortal,
        AwaitingPortalResponse,
        HeldByPortal,
        AskingPowerManager,
        HeldByPowerManager,
    };

    void askPortal();
    void portalReplied(QDBusPendingCallWatcher* call);
    void listenForResponse(const QString& path);
    void stopListening();
    void closePortalRequest();
    void askPowerManager();
    void powerManagerReplied(QDBusPendingCallWatcher* call);
    void letGo();
    QString parentWindow() const;

private slots:
    // QtDBus delivers signals only to slots it can call by name.
    void portalResponded(uint response, const QVariantMap& results);

private:
    const QWidget& m_window;
    QString m_application;
    QString m_reason;
    bool m_wanted = false;
    State m_state = State::Idle;
    QString m_requestPath;
    QString m_listening;
    uint m_cookie = 0;
    uint m_tokens = 0;
};

} // namespace naksuri

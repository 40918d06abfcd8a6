// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class QDBusError;
class QDBusPendingCallWatcher;
class QWidget;

namespace naksuri {

// Asks the desktop not to suspend the machine on its own while held, and lets
// go when released. It asks for nothing else: the screen still blanks and
// locks, and the user's own suspend still works.
//
// It asks the service that enforces the hold, as the desktop's own programs
// do: GNOME's session manager (with the program's desktop file id and its
// main window), else KDE's power management policy agent, else the desktop
// portal (inside a sandbox, where the session's own services are out of
// reach). The first of them on the bus decides: a refusal there means
// nothing is held, since a portal would only pass the same request to the
// same service. Xfce's power manager is never asked: whatever it holds also
// keeps the screen from blanking and locking.
//
// Every hold is tied to the program's bus connection, so the desktop lets go
// by itself when the program dies. Every call is asynchronous, and nothing
// touches D-Bus before the first hold(). At most one hold exists at any time:
// a release while an answer is still awaited lets go as soon as it comes, and
// a hold while a portal request is still being closed is asked for once it is.
class SleepInhibitor : public QObject
{
    Q_OBJECT

public:
    // `window` is the main window the session manager and the portal are
    // told about; `application` and `reason` are what desktops list.
    SleepInhibitor(const QWidget& window, QString application, QString reason);
    ~SleepInhibitor() override;

    void hold();
    void release();

private:
    enum class Keeper
    {
        SessionManager,
        PolicyAgent,
        Portal,
    };
    enum class State
    {
        Idle,
        Asking,
        AwaitingPortalResponse,
        Held,
        ClosingPortalRequest,
    };

    void ask(Keeper keeper);
    void askSessionService(Keeper keeper);
    void sessionServiceReplied(QDBusPendingCallWatcher* call);
    void askPortal();
    void portalReplied(QDBusPendingCallWatcher* call);
    void listenForResponse(const QString& path);
    void stopListening();
    void letGo();
    void closePortalRequest();
    void portalClosed(QDBusPendingCallWatcher* call);
    quint32 windowId() const;
    static bool absent(const QDBusError& error);

private slots:
    // QtDBus delivers signals only to slots it can call by name.
    void portalResponded(uint response, const QVariantMap& results);

private:
    const QWidget& m_window;
    QString m_application;
    QString m_reason;
    bool m_wanted = false;
    State m_state = State::Idle;
    Keeper m_keeper = Keeper::SessionManager;
    uint m_cookie = 0;
    QString m_requestPath;
    QString m_listening;
    uint m_tokens = 0;
    int m_closeTries = 0;
};

} // namespace naksuri

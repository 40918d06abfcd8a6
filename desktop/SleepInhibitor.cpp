// SPDX-License-Identifier: MIT
#include "SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

namespace naksuri {

namespace {

const QString SessionManagerService = QStringLiteral("org.gnome.SessionManager");
const QString SessionManagerPath = QStringLiteral("/org/gnome/SessionManager");
// GNOME's flag for suspend: idle (8) would keep the screen from locking too.
constexpr uint SessionManagerSuspend = 4;

const QString PolicyAgentService = QStringLiteral("org.kde.Solid.PowerManagement.PolicyAgent");
const QString PolicyAgentPath = QStringLiteral("/org/kde/Solid/PowerManagement/PolicyAgent");
// KDE's "interrupt session": suspend only; the screen settings stay free.
constexpr uint PolicyAgentSuspend = 1;

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
constexpr uint PortalSuspend = 4;
// A request the portal cannot close yet is closed again this much later, for
// up to a second.
constexpr int CloseRetryMs = 50;
constexpr int CloseTries = 20;

} // namespace

SleepInhibitor::SleepInhibitor(const QWidget& window, QString application, QString reason)
    : m_window(window), m_application(std::move(application)), m_reason(std::move(reason))
{}

SleepInhibitor::~SleepInhibitor()
{
    // An answer still awaited is dropped with its watcher; whatever it would
    // have held goes with the bus connection when the program ends.
    release();
}

void SleepInhibitor::hold()
{
    m_wanted = true;
    if (m_state == State::Idle)
        ask(Keeper::SessionManager);
}

void SleepInhibitor::release()
{
    m_wanted = false;
    // Nothing held yet: the answer lets go as it comes. A portal request is
    // not closed before its response either: the portal answers the call
    // before it passes the request on to its backend, so a close that comes
    // in between reaches the backend first, and the hold the backend then
    // takes is never given back.
    if (m_state == State::Held)
        letGo();
}

void SleepInhibitor::ask(Keeper keeper)
{
    if (!QDBusConnection::sessionBus().isConnected())
        return;
    m_keeper = keeper;
    m_state = State::Asking;
    if (keeper == Keeper::Portal)
        askPortal();
    else
        askSessionService(keeper);
}

void SleepInhibitor::askSessionService(Keeper keeper)
{
    QDBusMessage call;
    if (keeper == Keeper::SessionManager) {
        call = QDBusMessage::createMethodCall(SessionManagerService, SessionManagerPath,
                                              SessionManagerService, QStringLiteral("Inhibit"));
        // The session manager names the program by its desktop file and
        // refuses a request without one.
        call << QGuiApplication::desktopFileName() << windowId() << m_reason
             << SessionManagerSuspend;
    } else {
        call = QDBusMessage::createMethodCall(PolicyAgentService, PolicyAgentPath,
                                              PolicyAgentService, QStringLiteral("AddInhibition"));
        call << PolicyAgentSuspend << m_application << m_reason;
    }
    // Only a service that runs now counts; none is started for this.
    call.setAutoStartService(false);
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            &SleepInhibitor::sessionServiceReplied);
}

void SleepInhibitor::sessionServiceReplied(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) {
        m_state = State::Idle;
        // A service that is not there passes on to the next; a refusal is
        // final, as asking anyone else would end at the same service.
        if (m_wanted && absent(reply.error()))
            ask(m_keeper == Keeper::SessionManager ? Keeper::PolicyAgent : Keeper::Portal);
        return;
    }
    m_cookie = reply.value();
    m_state = State::Held;
    if (!m_wanted)
        letGo();
}

bool SleepInhibitor::absent(const QDBusError& error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return true;
    default:
        return error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
    }
}

void SleepInhibitor::askPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The portal answers on a request object whose path follows from our
    // unique name and the token; listening before the call means a quick
    // answer cannot be missed.
    const QString token = QStringLiteral("naksuri%1").arg(++m_tokens);
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    listenForResponse(PortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token);

    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalService, PortalPath, QStringLiteral("org.freedesktop.portal.Inhibit"),
        QStringLiteral("Inhibit"));
    // Portals know X11 windows by their id; elsewhere the window goes unnamed.
    const quint32 window = windowId();
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("reason"), m_reason}};
    call << (window ? QStringLiteral("x11:") + QString::number(window, 16) : QString())
         << PortalSuspend << options;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &SleepInhibitor::portalReplied);
}

void SleepInhibitor::portalReplied(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    if (m_state != State::Asking)
        return; // the response came first and settled it
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        // No portal on this desktop, or none with Inhibit: nothing to hold.
        stopListening();
        m_state = State::Idle;
        return;
    }
    // An older portal may choose its own path.
    const QString path = reply.value().path();
    if (path != m_listening) {
        stopListening();
        listenForResponse(path);
    }
    m_state = State::AwaitingPortalResponse;
}

void SleepInhibitor::portalResponded(uint response, const QVariantMap& /*results*/)
{
    if (m_state != State::Asking && m_state != State::AwaitingPortalResponse)
        return;
    const QString path = m_listening;
    stopListening();
    if (response != 0) {
        // Refused (Xfce's backend holds idle only, which would stop the
        // screen locking) or cancelled: the request is gone already.
        m_state = State::Idle;
        return;
    }
    // Held until the request is closed.
    m_requestPath = path;
    m_state = State::Held;
    if (!m_wanted)
        letGo();
}

void SleepInhibitor::listenForResponse(const QString& path)
{
    // Only the portal's answer counts, whoever owns its name when it comes:
    // it may only now be starting for this very call.
    m_listening = path;
    QDBusConnection::sessionBus().connect(PortalService, path, RequestInterface,
                                          QStringLiteral("Response"), this,
                                          SLOT(portalResponded(uint, QVariantMap)));
}

void SleepInhibitor::stopListening()
{
    if (m_listening.isEmpty())
        return;
    QDBusConnection::sessionBus().disconnect(PortalService, m_listening, RequestInterface,
                                             QStringLiteral("Response"), this,
                                             SLOT(portalResponded(uint, QVariantMap)));
    m_listening.clear();
}

void SleepInhibitor::letGo()
{
    QDBusMessage call;
    switch (m_keeper) {
    case Keeper::SessionManager:
        call = QDBusMessage::createMethodCall(SessionManagerService, SessionManagerPath,
                                              SessionManagerService, QStringLiteral("Uninhibit"));
        break;
    case Keeper::PolicyAgent:
        call =
            QDBusMessage::createMethodCall(PolicyAgentService, PolicyAgentPath, PolicyAgentService,
                                           QStringLiteral("ReleaseInhibition"));
        break;
    case Keeper::Portal:
        m_closeTries = 0;
        closePortalRequest();
        return;
    }
    call << m_cookie;
    QDBusConnection::sessionBus().send(call);
    m_state = State::Idle;
}

void SleepInhibitor::closePortalRequest()
{
    m_state = State::ClosingPortalRequest;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        PortalService, m_requestPath, RequestInterface, QStringLiteral("Close"));
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &SleepInhibitor::portalClosed);
}

void SleepInhibitor::portalClosed(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    const QDBusPendingReply<> reply = *call;
    // KDE's backend answers before it has made its own request, and until
    // then the portal refuses to close ours as an unknown object, while the
    // hold stays: closed again a little later, it goes.
    if (reply.isError() && reply.error().type() == QDBusError::UnknownObject &&
        ++m_closeTries < CloseTries) {
        QTimer::singleShot(CloseRetryMs, this, &SleepInhibitor::closePortalRequest);
        return;
    }
    m_requestPath.clear();
    m_state = State::Idle;
    if (m_wanted)
        ask(Keeper::SessionManager);
}

quint32 SleepInhibitor::windowId() const
{
    // The session manager and the portal know X11 windows only.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 0;
    return quint32(m_window.internalWinId());
}

} // namespace naksuri

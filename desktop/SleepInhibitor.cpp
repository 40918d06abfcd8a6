// SPDX-License-Identifier: MIT
#include "SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QWidget>

namespace naksuri {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString PowerManagerService = QStringLiteral("org.freedesktop.PowerManagement");
const QString PowerManagerPath = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
const QString PowerManagerInterface = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");

// Only suspend: idle (8) would keep the screen from locking too.
constexpr uint InhibitSuspend = 4;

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
        askPortal();
}

void SleepInhibitor::release()
{
    m_wanted = false;
    switch (m_state) {
    case State::HeldByPortal:
        closePortalRequest();
        break;
    case State::HeldByPowerManager:
        letGo();
        break;
    case State::Idle:
    case State::AskingPortal:
    case State::AwaitingPortalResponse:
    case State::AskingPowerManager:
        // Nothing held yet: the answer lets go as it comes. A portal request
        // is not closed before its response: the portal answers the call
        // before it passes the request on to its backend, so a close that
        // comes in between reaches the backend first, and the inhibition
        // the backend then takes is never given back.
        break;
    }
}

void SleepInhibitor::askPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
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
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("reason"), m_reason}};
    call << parentWindow() << InhibitSuspend << options;
    m_state = State::AskingPortal;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &SleepInhibitor::portalReplied);
}

void SleepInhibitor::portalReplied(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    if (m_state != State::AskingPortal)
        return; // the response came first and settled it
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        // No portal on this desktop, or none with Inhibit.
        stopListening();
        m_state = State::Idle;
        if (m_wanted)
            askPowerManager();
        return;
    }
    // An older portal may choose its own path.
    m_requestPath = reply.value().path();
    if (m_requestPath != m_listening) {
        stopListening();
        listenForResponse(m_requestPath);
    }
    m_state = State::AwaitingPortalResponse;
}

void SleepInhibitor::portalResponded(uint response, const QVariantMap& /*results*/)
{
    if (m_state != State::AskingPortal && m_state != State::AwaitingPortalResponse)
        return;
    const QString path = m_listening;
    stopListening();
    if (response == 0) {
        // Held until the request is closed.
        m_requestPath = path;
        m_state = State::HeldByPortal;
        if (!m_wanted)
            closePortalRequest();
        return;
    }
    // Refused (Xfce's backend inhibits idle only) or cancelled: the request
    // is gone already.
    m_requestPath.clear();
    m_state = State::Idle;
    if (m_wanted)
        askPowerManager();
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

void SleepInhibitor::closePortalRequest()
{
    stopListening();
    if (!m_requestPath.isEmpty()) {
        QDBusConnection::sessionBus().send(QDBusMessage::createMethodCall(
            PortalService, m_requestPath, RequestInterface, QStringLiteral("Close")));
        m_requestPath.clear();
    }
    m_state = State::Idle;
}

void SleepInhibitor::askPowerManager()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        PowerManagerService, PowerManagerPath, PowerManagerInterface, QStringLiteral("Inhibit"));
    call << m_application << m_reason;
    m_state = State::AskingPowerManager;
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            &SleepInhibitor::powerManagerReplied);
}

void SleepInhibitor::powerManagerReplied(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) {
        // No way left to ask on this desktop: the countdown runs as it would.
        m_state = State::Idle;
        return;
    }
    m_cookie = reply.value();
    m_state = State::HeldByPowerManager;
    if (!m_wanted)
        letGo();
}

void SleepInhibitor::letGo()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        PowerManagerService, PowerManagerPath, PowerManagerInterface, QStringLiteral("UnInhibit"));
    call << m_cookie;
    QDBusConnection::sessionBus().send(call);
    m_state = State::Idle;
}

QString SleepInhibitor::parentWindow() const
{
    // Portals know X11 windows by their id; elsewhere the window goes unnamed.
    const WId id = m_window.internalWinId();
    if (id == 0 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return QString();
    return QStringLiteral("x11:") + QString::number(id, 16);
}

} // namespace naksuri

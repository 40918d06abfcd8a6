// SPDX-License-Identifier: MIT
#include "tests/support/ProgramWindows.h"
#include "tests/support/WindowsLeft.h"
#include "windows/TPaaLomake.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

using namespace naksuri;
using namespace Qt::StringLiterals;

// The main window keeping the machine awake while it counts, against stand-ins
// for the session's services that answer when the test says so: the orders
// and refusals the real services (tested from outside, tests/e2e/awake.sh and
// awake_desktop.sh) cannot be made to show at will. Everything runs on a
// session bus of the test's own, made before the application connects to one.

namespace {

const QString SessionManagerService = QStringLiteral("org.gnome.SessionManager");
const QString PolicyAgentService = QStringLiteral("org.kde.Solid.PowerManagement.PolicyAgent");
const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PowerManagerService = QStringLiteral("org.freedesktop.PowerManagement");
const QString AppId = QStringLiteral("io.github.naksuri.Naksuri");

// A bus that starts nothing on demand, so a name nobody owns has no owner.
struct PrivateBus
{
    std::string address;
    pid_t pid = 0;
    std::string folder;

    PrivateBus()
    {
        char folderTemplate[] = "/tmp/naksuri-awake-bus.XXXXXX";
        if (!mkdtemp(folderTemplate))
            return;
        folder = folderTemplate;
        const std::string config = folder + "/bus.conf";
        FILE* out = std::fopen(config.c_str(), "w");
        if (!out)
            return;
        std::fprintf(out,
                     "<busconfig><type>session</type><listen>unix:path=%s/bus</listen>"
                     "<policy context=\"default\"><allow send_destination=\"*\" "
                     "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                     "</policy></busconfig>\n",
                     folder.c_str());
        std::fclose(out);
        const std::string command = "dbus-daemon --fork --print-address=1 --print-pid=1 "
                                    "--config-file=" +
                                    config;
        FILE* daemon = popen(command.c_str(), "r");
        char line[512] = {};
        if (daemon && std::fgets(line, sizeof line, daemon)) {
            address = line;
            address.erase(address.find_last_not_of('\n') + 1);
            if (std::fgets(line, sizeof line, daemon))
                pid = pid_t(std::atol(line));
        }
        if (daemon)
            pclose(daemon);
    }
    ~PrivateBus() { stop(); }
    void stop()
    {
        if (pid > 0)
            kill(pid, SIGTERM);
        pid = 0;
    }
};

PrivateBus* privateBus = nullptr;

// GNOME's session manager, KDE's policy agent, the portal with its request
// objects and the freedesktop power manager, on a connection of their own,
// each only when asked for. Every call is noted. Holds are answered at once
// or when the test says; like the real session manager, this one refuses a
// hold without an application id.
class SessionServices : public QDBusVirtualObject
{
public:
    struct Call
    {
        QString service;
        QString member;
        QVariantList arguments;
        QDBusMessage message;
    };

    SessionServices(const QString& address, const QStringList& services)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("session-services")))
    {
        m_bus.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath);
        for (const QString& service : services)
            m_bus.registerService(service);
    }
    ~SessionServices() override
    {
        m_bus.unregisterObject(QStringLiteral("/"));
        QDBusConnection::disconnectFromBus(QStringLiteral("session-services"));
    }

    // The stand-ins' own connection, for the test's calls.
    QString name() const { return m_bus.baseService(); }

    // Whether holds are answered as they are asked for, and the portal's
    // response: 0 holds, 2 refuses (as the GTK backend does for suspend
    // without GNOME's session manager).
    bool answerAtOnce = true;
    uint response = 0;
    // How many closes of a portal request are refused as an unknown object
    // first, as KDE's backend has them refused before its own request exists.
    int refuseCloses = 0;

    QList<Call> calls(const QString& member = QString()) const
    {
        QList<Call> found;
        for (const Call& call : m_calls)
            if (member.isEmpty() || call.member == member)
                found.append(call);
        return found;
    }
    qsizetype count(const QString& member) const { return calls(member).size(); }
    // The calls asking for a hold, of any service.
    QList<Call> holdCalls() const
    {
        QList<Call> found;
        for (const Call& call : m_calls)
            if (call.member == u"Inhibit"_s || call.member == u"AddInhibition"_s)
                found.append(call);
        return found;
    }

    // Answers hold call `index`: the cookie, or the portal's request path
    // and then its response.
    void answer(qsizetype index)
    {
        reply(index);
        if (holdCalls().at(index).service == PortalService)
            respondPortal(index);
    }
    void reply(qsizetype index)
    {
        const Call call = holdCalls().at(index);
        if (call.service == PortalService) {
            m_bus.send(
                call.message.createReply(QVariant::fromValue(QDBusObjectPath(requestPath(call)))));
        } else if (call.service == SessionManagerService &&
                   call.arguments.at(0).toString().isEmpty()) {
            m_bus.send(call.message.createErrorReply(u"org.gnome.SessionManager.GeneralError"_s,
                                                     u"Application ID not specified"_s));
        } else {
            const uint cookie = uint(1000 + index);
            hold(call.service + QString::number(cookie));
            m_bus.send(call.message.createReply(QVariant::fromValue(cookie)));
        }
    }
    void respondPortal(qsizetype index)
    {
        const QString path = requestPath(holdCalls().at(index));
        if (response == 0)
            hold(path);
        emitResponse(m_bus, path, response);
    }
    static void emitResponse(QDBusConnection bus, const QString& path, uint response)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << QVariantMap();
        bus.send(signal);
    }

    // The portal call's options come as they were marshalled.
    static QVariantMap options(const Call& call)
    {
        return qdbus_cast<QVariantMap>(call.arguments.at(2));
    }

    static QString requestPath(const Call& call)
    {
        QString sender = call.message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString token = options(call).value(u"handle_token"_s).toString();
        return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender +
               QLatin1Char('/') + token;
    }

    // The holds taken and not let go, over all services, and the most there
    // ever were at once.
    qsizetype held() const { return m_held.size(); }
    qsizetype mostHeld() const { return m_mostHeld; }

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        const QString service = message.path().startsWith(u"/org/gnome"_s) ? SessionManagerService
                                : message.path().startsWith(u"/org/kde"_s) ? PolicyAgentService
                                : message.path().startsWith(u"/org/freedesktop/portal"_s)
                                    ? PortalService
                                    : PowerManagerService;
        m_calls.append({service, message.member(), message.arguments(), message});
        const QString member = message.member();
        if (member == u"Inhibit"_s || member == u"AddInhibition"_s) {
            if (answerAtOnce)
                answer(holdCalls().size() - 1);
            return true;
        }
        if (member == u"Close"_s && refuseCloses > 0) {
            --refuseCloses;
            m_bus.send(message.createErrorReply(QDBusError::UnknownObject, message.path()));
            return true;
        }
        if (member == u"Close"_s)
            m_held.remove(message.path());
        else if (member == u"Uninhibit"_s || member == u"ReleaseInhibition"_s)
            m_held.remove(service + QString::number(message.arguments().at(0).toUInt()));
        m_bus.send(message.createReply());
        return true;
    }

private:
    void hold(const QString& handle)
    {
        m_held.insert(handle);
        m_mostHeld = std::max(m_mostHeld, m_held.size());
    }

    QDBusConnection m_bus;
    QList<Call> m_calls;
    QSet<QString> m_held;
    qsizetype m_mostHeld = 0;
};

const QStringList Gnome{SessionManagerService, PortalService};
const QStringList Plasma{PolicyAgentService, PowerManagerService, PortalService};
const QStringList Xfce{PowerManagerService, PortalService};
const QStringList Sandbox{PortalService};

} // namespace

class tst_Awake : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindows> m_windows;
    std::unique_ptr<SessionServices> m_services;

    TPaaLomake& main() { return m_windows->main; }
    bool counting() { return main().Timer1->isEnabled(); }

    void startServices(const QStringList& services)
    {
        m_services = std::make_unique<SessionServices>(QString::fromStdString(privateBus->address),
                                                       services);
    }

    // Returns once the program has taken in every answer sent to it so far
    // and the stand-ins have seen every call it has sent in return: a call of
    // the test's own on the program's connection is answered after them.
    void syncWithProgram()
    {
        for (int round = 0; round < 2; ++round) {
            const QDBusPendingCall ping =
                QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
                    m_services->name(), QStringLiteral("/org/freedesktop/test"),
                    QStringLiteral("test.Sync"), QStringLiteral("Ping")));
            QTRY_VERIFY(ping.isFinished());
            // What came before the answer is delivered now.
            QCoreApplication::processEvents();
        }
    }

private slots:
    void initTestCase() { QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no test bus"); }

    void init()
    {
        m_windows = std::make_unique<ProgramWindows>();
        VERIFY_STEP(m_windows->showMain());
    }

    void cleanup()
    {
        m_windows.reset();
        m_services.reset();
        verifyNoWindowLeft();
        QGuiApplication::setDesktopFileName(AppId);
    }

    // A countdown asks the service that enforces the hold, once, for suspend
    // only, naming the program and its main window; each way it ends lets go
    // of that very hold. Nothing is asked before the first start.
    void holdsThroughTheServiceThatEnforcesIt_data()
    {
        QTest::addColumn<QStringList>("services");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("release");
        QTest::newRow("GNOME, stop button")
            << Gnome << "stop" << SessionManagerService << "Uninhibit";
        QTest::newRow("GNOME, expiry") << Gnome << "expiry" << SessionManagerService << "Uninhibit";
        QTest::newRow("Plasma") << Plasma << "stop" << PolicyAgentService << "ReleaseInhibition";
        QTest::newRow("sandbox: only the portal") << Sandbox << "stop" << PortalService << "Close";
    }
    void holdsThroughTheServiceThatEnforcesIt()
    {
        QFETCH(QStringList, services);
        QFETCH(QString, end);
        QFETCH(QString, service);
        QFETCH(QString, release);
        startServices(services);
        VERIFY_STEP(syncWithProgram());
        QCOMPARE(m_services->calls().size(), 2); // the test's own pings only

        m_windows->start("00", "02");
        QTRY_COMPARE(m_services->held(), 1);
        QCOMPARE(m_services->holdCalls().size(), 1);
        const SessionServices::Call hold = m_services->holdCalls().at(0);
        QCOMPARE(hold.service, service);
        const uint window = uint(main().winId());
        const QString reason = QStringLiteral("Ajastin k\u00e4y");
        if (service == SessionManagerService) {
            QCOMPARE(hold.arguments,
                     (QVariantList{AppId, QVariant::fromValue(window), reason, 4u}));
        } else if (service == PolicyAgentService) {
            QCOMPARE(hold.arguments, (QVariantList{1u, QStringLiteral("Naksuri"), reason}));
        } else {
            QCOMPARE(hold.arguments.at(0).toString(),
                     QStringLiteral("x11:") + QString::number(window, 16));
            QCOMPARE(hold.arguments.at(1).toUInt(), 4u);
            QCOMPARE(SessionServices::options(hold).value(u"reason"_s).toString(), reason);
        }

        if (end == u"stop"_s) {
            main().seis->click();
        } else {
            m_windows->tick();
            m_windows->tick();
            QVERIFY(!counting());
        }
        QTRY_COMPARE(m_services->held(), 0);
        QCOMPARE(m_services->count(release), 1);
    }

    // Where the first service there refuses, or none holds suspend without
    // stopping the screen lock, nothing is held and nobody else is asked.
    void holdsNothingWhereRefused_data()
    {
        QTest::addColumn<QStringList>("services");
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QStringList>("asked");
        // The same refusal the portal's GTK backend meets with an empty id.
        QTest::newRow("GNOME, no desktop file id")
            << Gnome << QString() << QStringList{SessionManagerService};
        QTest::newRow("Xfce: the portal refuses, the power manager would stop the lock")
            << Xfce << AppId << QStringList{PortalService};
        QTest::newRow("no service at all") << QStringList() << AppId << QStringList{PortalService};
    }
    void holdsNothingWhereRefused()
    {
        QFETCH(QStringList, services);
        QFETCH(QString, appId);
        QFETCH(QStringList, asked);
        startServices(services);
        QGuiApplication::setDesktopFileName(appId);
        m_services->response = 2;
        m_windows->start("00", "02");
        // The answers taken in while still counting (each round trip lets
        // the program take one in and send what follows it: the session
        // manager's, the policy agent's and the portal's in turn), so that
        // whatever a refusal would lead to is asked now.
        VERIFY_STEP(syncWithProgram());
        VERIFY_STEP(syncWithProgram());
        m_windows->tick();
        m_windows->tick();
        QVERIFY(!counting());
        VERIFY_STEP(syncWithProgram());
        QStringList seen;
        for (const SessionServices::Call& call : m_services->holdCalls())
            seen.append(call.service);
        QCOMPARE(seen, services.contains(asked.last()) ? asked : QStringList());
        QCOMPARE(m_services->held(), 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Stops and starts while the answer has not come yet: an answer that
    // comes for a stopped countdown is let go at once, and a start during the
    // wait asks no second time.
    void letsGoOfAnAnswerThatComesAfterTheStop_data()
    {
        QTest::addColumn<QStringList>("services");
        QTest::addColumn<bool>("replied");
        QTest::addColumn<bool>("startedAgain");
        QTest::newRow("GNOME, stopped before the reply") << Gnome << false << false;
        QTest::newRow("GNOME, stopped and started again") << Gnome << false << true;
        QTest::newRow("portal, stopped before the reply") << Sandbox << false << false;
        QTest::newRow("portal, stopped after the reply was sent") << Sandbox << true << false;
        QTest::newRow("portal, stopped and started again") << Sandbox << false << true;
    }
    void letsGoOfAnAnswerThatComesAfterTheStop()
    {
        QFETCH(QStringList, services);
        QFETCH(bool, replied);
        QFETCH(bool, startedAgain);
        startServices(services);
        m_services->answerAtOnce = false;
        m_windows->start("00", "30");
        QTRY_COMPARE(m_services->holdCalls().size(), 1);
        if (replied)
            m_services->reply(0);
        main().seis->click();
        if (startedAgain)
            m_windows->start("00", "30");
        // Nothing is let go before it is held: a portal request only once the
        // portal has passed it on, which its response tells.
        VERIFY_STEP(syncWithProgram());
        QCOMPARE(m_services->calls().size(), m_services->holdCalls().size() + 2);
        if (replied)
            m_services->respondPortal(0);
        else
            m_services->answer(0);
        if (startedAgain) {
            VERIFY_STEP(syncWithProgram());
            QCOMPARE(m_services->held(), 1);
            main().seis->click();
        }
        QTRY_COMPARE(m_services->held(), 0);
        QCOMPARE(m_services->holdCalls().size(), 1);
    }

    // Only the portal itself answers for its requests: a response another
    // client of the session bus sends on the request's path is not taken.
    void takesOnlyThePortalsOwnResponse()
    {
        startServices(Sandbox);
        m_services->answerAtOnce = false;
        m_windows->start("00", "30");
        QTRY_COMPARE(m_services->holdCalls().size(), 1);
        m_services->reply(0);
        const QString path = SessionServices::requestPath(m_services->holdCalls().at(0));
        {
            // A refusal first, from elsewhere; once the bus has answered the
            // client's own call after it, the bus has passed the refusal on.
            QDBusConnection other = QDBusConnection::connectToBus(
                QString::fromStdString(privateBus->address), u"other"_s);
            SessionServices::emitResponse(other, path, 2);
            QVERIFY(other.interface()->isServiceRegistered(PortalService).value());
            QDBusConnection::disconnectFromBus(u"other"_s);
        }
        m_services->respondPortal(0);
        QTRY_COMPARE(m_services->held(), 1);
        main().seis->click();
        // Closed only if the portal's own hold was taken.
        QTRY_COMPARE(m_services->held(), 0);
    }

    // KDE's portal backend answers before its own request exists, and a
    // close that comes meanwhile is refused while the hold stays: it is
    // closed again until it goes, and a start meanwhile waits for that, so
    // there are never two.
    void closesAgainWhatThePortalCouldNotCloseYet()
    {
        startServices(Sandbox);
        m_services->refuseCloses = 2;
        m_windows->start("00", "30");
        QTRY_COMPARE(m_services->held(), 1);
        // The program must have taken in the portal's response: stopped and
        // started again before that, it rightly keeps the one hold it gets.
        VERIFY_STEP(syncWithProgram());
        main().seis->click();
        m_windows->start("00", "30");
        QTRY_COMPARE(m_services->holdCalls().size(), 2);
        QCOMPARE(m_services->count(QStringLiteral("Close")), 3);
        QTRY_COMPARE(m_services->held(), 1);
        main().seis->click();
        QTRY_COMPARE(m_services->held(), 0);
        QCOMPARE(m_services->mostHeld(), 1);
    }

    // A portal that never answers holds nothing up: the countdown, the keys
    // and the expiry are as always, with no box.
    void aHangingPortalHoldsNothingUp()
    {
        startServices(Sandbox);
        m_services->answerAtOnce = false;
        m_windows->start("00", "02");
        QTRY_COMPARE(m_services->holdCalls().size(), 1);
        m_windows->tick();
        QCOMPARE(m_windows->seconds(), QStringLiteral("01"));
        m_windows->tick();
        QVERIFY(!counting());
        QCOMPARE(m_windows->seconds(), QStringLiteral("00"));
        QVERIFY(main().alkaa->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Last: with the session bus gone, countdowns run and expire as always.
    void countsAsAlwaysWithoutASessionBus()
    {
        privateBus->stop();
        QTRY_VERIFY(!QDBusConnection::sessionBus().isConnected());
        for (int run = 0; run < 2; ++run) {
            m_windows->start("00", "01");
            QVERIFY(counting());
            m_windows->tick();
            QVERIFY(!counting());
            QVERIFY(!QApplication::activeModalWidget());
        }
    }
};

int main(int argc, char* argv[])
{
    // Before the application connects to a session bus: this one.
    PrivateBus bus;
    if (bus.address.empty()) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }
    privateBus = &bus;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Naksuri"));
    // As the program names itself to desktops.
    QGuiApplication::setDesktopFileName(AppId);
    tst_Awake test;
    const int status = QTest::qExec(&test, argc, argv);
    bus.stop();
    std::remove((bus.folder + "/bus.conf").c_str());
    rmdir(bus.folder.c_str());
    return status;
}

#include "tst_awake.moc"

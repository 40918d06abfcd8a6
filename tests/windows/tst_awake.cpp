// SPDX-License-Identifier: MIT
#include "tests/support/ProgramWindows.h"
#include "tests/support/WindowsLeft.h"
#include "windows/TPaaLomake.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QPushButton>
#include <QTest>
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
// for the desktop portal and the power manager that answer when the test says
// so: the orders the real portal (tested from outside, tests/e2e/awake.sh)
// cannot be made to show at will. Everything runs on a session bus of the
// test's own, made before the application connects to one.

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PowerManagerService = QStringLiteral("org.freedesktop.PowerManagement");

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

// The portal's Inhibit with its request objects, and the power manager's
// Inhibit, on a connection of their own. Each call is noted; the portal's
// are answered at once or when the test says.
class SessionServices : public QDBusVirtualObject
{
public:
    struct Call
    {
        QString path;
        QString member;
        QVariantList arguments;
        QDBusMessage message;
    };

    explicit SessionServices(const QString& address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("session-services")))
    {
        m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop"), this,
                                    QDBusConnection::SubPath);
        m_bus.registerService(PortalService);
        m_bus.registerService(PowerManagerService);
    }
    ~SessionServices() override
    {
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("session-services"));
    }

    // Whether the portal answers its Inhibit calls as they come, and with
    // what response: 0 holds, 2 refuses (as Xfce's backend does for suspend).
    bool answerAtOnce = true;
    uint response = 0;

    void removePortal() { m_bus.unregisterService(PortalService); }

    QList<Call> calls(const QString& member) const
    {
        QList<Call> found;
        for (const Call& call : m_calls)
            if (call.member == member)
                found.append(call);
        return found;
    }
    qsizetype count(const QString& member) const { return calls(member).size(); }

    // Replies to the portal's Inhibit call `index` and sends its response.
    void answerPortal(qsizetype index)
    {
        replyPortal(index);
        respondPortal(index);
    }
    void replyPortal(qsizetype index)
    {
        const Call call = calls(QStringLiteral("Inhibit")).at(index);
        m_bus.send(
            call.message.createReply(QVariant::fromValue(QDBusObjectPath(requestPath(call)))));
    }
    void respondPortal(qsizetype index)
    {
        const QString path = requestPath(calls(QStringLiteral("Inhibit")).at(index));
        if (response == 0)
            m_answered.append(path);
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << QVariantMap();
        m_bus.send(signal);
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

    // The inhibitions held: the portal's answered with 0 and not closed, and
    // the power manager's not let go.
    int held() const
    {
        int count = 0;
        for (const Call& call : m_calls) {
            if (call.member == u"Inhibit"_s && call.path.startsWith(u"/org/freedesktop/portal"_s))
                count += m_answered.contains(requestPath(call)) ? 1 : 0;
            else if (call.member == u"Close"_s && m_answered.contains(call.path))
                --count;
            else if (call.member == u"Inhibit"_s)
                ++count;
            else if (call.member == u"UnInhibit"_s)
                --count;
        }
        return count;
    }

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        m_calls.append({message.path(), message.member(), message.arguments(), message});
        if (message.member() == u"Inhibit"_s &&
            message.path().startsWith(u"/org/freedesktop/portal"_s)) {
            if (answerAtOnce)
                answerPortal(count(QStringLiteral("Inhibit")) - 1);
        } else if (message.member() == u"Inhibit"_s) {
            m_bus.send(message.createReply(QVariant::fromValue(uint(m_calls.size()))));
        } else {
            m_bus.send(message.createReply());
        }
        return true;
    }

private:
    QDBusConnection m_bus;
    QList<Call> m_calls;
    QStringList m_answered;
};

} // namespace

class tst_Awake : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramWindows> m_windows;
    std::unique_ptr<SessionServices> m_services;

    TPaaLomake& main() { return m_windows->main; }
    bool counting() { return main().Timer1->isEnabled(); }

    // Returns once the stand-ins have seen every call the program has sent so
    // far: a call of the test's own on the program's connection comes after them.
    void syncWithProgram()
    {
        const qsizetype seen = m_services->count(QStringLiteral("Ping"));
        QDBusConnection::sessionBus().asyncCall(
            QDBusMessage::createMethodCall(PortalService, QStringLiteral("/org/freedesktop/test"),
                                           QStringLiteral("test.Sync"), QStringLiteral("Ping")));
        QTRY_COMPARE(m_services->count(QStringLiteral("Ping")), seen + 1);
    }

private slots:
    void initTestCase() { QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no test bus"); }

    void init()
    {
        m_services = std::make_unique<SessionServices>(QString::fromStdString(privateBus->address));
        m_windows = std::make_unique<ProgramWindows>();
        VERIFY_STEP(m_windows->showMain());
    }

    void cleanup()
    {
        m_windows.reset();
        m_services.reset();
        verifyNoWindowLeft();
    }

    // A countdown holds through the portal, asking for suspend only, for the
    // main window, and each way it ends lets go.
    void holdsWhileCountingAndLetsGoAtTheEnd_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("stop button") << "stop";
        QTest::newRow("expiry") << "expiry";
    }
    void holdsWhileCountingAndLetsGoAtTheEnd()
    {
        QFETCH(QString, end);
        m_windows->start("00", "02");
        QTRY_COMPARE(m_services->held(), 1);
        const auto inhibit = m_services->calls(QStringLiteral("Inhibit")).at(0);
        QCOMPARE(inhibit.arguments.at(0).toString(),
                 QStringLiteral("x11:") + QString::number(main().winId(), 16));
        QCOMPARE(inhibit.arguments.at(1).toUInt(), 4u);
        QCOMPARE(SessionServices::options(inhibit).value(u"reason"_s).toString(),
                 QStringLiteral("Ajastin käy"));
        if (end == u"stop"_s) {
            main().seis->click();
        } else {
            m_windows->tick();
            m_windows->tick();
            QVERIFY(!counting());
        }
        QTRY_COMPARE(m_services->count(QStringLiteral("Close")), 1);
        QCOMPARE(m_services->calls(QStringLiteral("Close")).at(0).path,
                 SessionServices::requestPath(inhibit));
        QCOMPARE(m_services->held(), 0);
    }

    // Stops and starts while the portal has not answered yet: the answer that
    // comes for a stopped countdown is let go at once, and a start during the
    // wait asks no second time.
    void letsGoOfAnAnswerThatComesAfterTheStop_data()
    {
        QTest::addColumn<bool>("replied");
        QTest::addColumn<bool>("startedAgain");
        QTest::newRow("stopped before the reply") << false << false;
        QTest::newRow("stopped after the reply was sent") << true << false;
        QTest::newRow("stopped and started again") << false << true;
    }
    void letsGoOfAnAnswerThatComesAfterTheStop()
    {
        QFETCH(bool, replied);
        QFETCH(bool, startedAgain);
        m_services->answerAtOnce = false;
        m_windows->start("00", "30");
        QTRY_COMPARE(m_services->count(QStringLiteral("Inhibit")), 1);
        if (replied)
            m_services->replyPortal(0);
        main().seis->click();
        if (startedAgain)
            m_windows->start("00", "30");
        // The request is closed only once the portal has passed it on, which
        // its response tells.
        VERIFY_STEP(syncWithProgram());
        QCOMPARE(m_services->count(QStringLiteral("Close")), 0);
        if (!replied)
            m_services->replyPortal(0);
        m_services->respondPortal(0);
        if (startedAgain) {
            QTRY_COMPARE(m_services->held(), 1);
            main().seis->click();
        }
        QTRY_COMPARE(m_services->count(QStringLiteral("Close")), 1);
        QCOMPARE(m_services->held(), 0);
        QCOMPARE(m_services->count(QStringLiteral("Inhibit")), 1);
    }

    // A portal that refuses suspend, or none at all: the power manager's.
    void asksThePowerManagerWhereThePortalCannot_data()
    {
        QTest::addColumn<bool>("portal");
        QTest::newRow("portal refuses") << true;
        QTest::newRow("no portal") << false;
    }
    void asksThePowerManagerWhereThePortalCannot()
    {
        QFETCH(bool, portal);
        m_services->response = 2;
        if (!portal)
            m_services->removePortal();
        m_windows->start("00", "30");
        QTRY_COMPARE(m_services->held(), 1);
        const auto inhibits = m_services->calls(QStringLiteral("Inhibit"));
        const SessionServices::Call& powerManager = inhibits.last();
        QCOMPARE(powerManager.path, QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"));
        QCOMPARE(powerManager.arguments,
                 (QVariantList{QStringLiteral("Naksuri"), QStringLiteral("Ajastin käy")}));
        QCOMPARE(inhibits.size(), portal ? 2 : 1);
        main().seis->click();
        QTRY_COMPARE(m_services->count(QStringLiteral("UnInhibit")), 1);
        QCOMPARE(m_services->held(), 0);
    }

    // A portal that never answers holds nothing up: the countdown, the keys
    // and the expiry are as always, with no box.
    void aHangingPortalHoldsNothingUp()
    {
        m_services->answerAtOnce = false;
        m_windows->start("00", "02");
        QTRY_COMPARE(m_services->count(QStringLiteral("Inhibit")), 1);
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
        m_services.reset();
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
    tst_Awake test;
    const int status = QTest::qExec(&test, argc, argv);
    bus.stop();
    std::remove((bus.folder + "/bus.conf").c_str());
    rmdir(bus.folder.c_str());
    return status;
}

#include "tst_awake.moc"

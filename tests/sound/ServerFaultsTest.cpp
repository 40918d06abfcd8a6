// SPDX-License-Identifier: MIT
// The alarm against a real sound server that is not there, goes away, hangs or
// comes back: a play never waits for the server, one that cannot start says
// why, a sound that breaks off goes quiet, and whenever the server is back the
// next play plays.
#include "SinkMonitor.h"
#include "SoundServer.h"
#include "StreamRequests.h"
#include "TestSounds.h"
#include "sound/SoundPlayer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using naksuri::SoundPlayer;
using namespace std::chrono_literals;
using namespace testsounds;

namespace {

// Seconds of a hung alarm's rest that may come out once the server runs again:
// the stream's queue keeps at most 0.7 s while it plays, and the last tens of
// milliseconds rendered before the hang may reach the monitor only after it.
// A queue of a second or more, as a 2 s buffer keeps, is over it.
constexpr double maxLateRest = 0.9;

class ServerFaults : public testing::Test
{
protected:
    void SetUp() override
    {
        // Every new connection of the player reads this.
        ::setenv("PULSE_SERVER", server.address().c_str(), 1);
        write(tone, {.rate = 8000, .seconds = 0.3});
        write(longTone, {.rate = 8000, .seconds = 2});
        streamrequests::forget();
        player.setOnCannotStart([this](const std::string& text) {
            const std::lock_guard lock(m_mutex);
            m_said = text;
        });
    }

    // What a play that could not start said, once; empty if none did.
    std::string said()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_said, {});
    }

    // Plays, and waits until the sound moves on or the play gave up; what it said then.
    std::string playError()
    {
        player.play();
        EXPECT_TRUE(waitFor([&] { return player.position() > 0 || !player.isPlaying(); }))
            << "the play neither started nor gave up";
        return said();
    }

    void playsToTheEnd()
    {
        player.play();
        EXPECT_TRUE(player.isPlaying());
        ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); })) << "the sound never ended";
        EXPECT_EQ(said(), "");
        EXPECT_EQ(player.lastError(), "");
        EXPECT_EQ(player.position(), player.length());
    }

    // The stream for the next alarm is ready at the server: it has taken the
    // sound's start.
    static bool streamReady() { return streamrequests::latest().writtenWhileCorked > 0us; }

    // Whether every stream of ours at the server is paused: nothing of an old
    // alarm plays there.
    bool nothingPlaysAtTheServer() const
    {
        const std::string streams = server.pactl("list sink-inputs");
        return !streams.empty() && streams.find("Corked: no") == std::string::npos;
    }

    static bool cannotPlay(const std::string& text)
    {
        return text.starts_with("Hälytysääntä ei voi soittaa: ");
    }

    TempDir dir;
    SoundServer server{dir.path()};
    std::string tone = dir.file("tone.wav");
    std::string longTone = dir.file("long.wav");
    SoundPlayer player; // goes before the server

private:
    std::mutex m_mutex;
    std::string m_said;
};

} // namespace

TEST_F(ServerFaults, NoServerAtTheAlarmSaysSoThenPlaysOnceItRuns)
{
    player.open(tone); // choosing needs no server
    const std::string text = playError();
    EXPECT_TRUE(cannotPlay(text)) << text;
    EXPECT_TRUE(player.isOpen());
    EXPECT_FALSE(player.isPlaying());

    server.start();
    playsToTheEnd();
}

TEST_F(ServerFaults, ServerKilledWhileTheAlarmPlaysGoesQuiet)
{
    server.start();
    player.open(longTone);
    ASSERT_EQ(playError(), "");
    ASSERT_TRUE(waitFor([&] { return player.position() > 0; }));
    server.kill();
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }, 5s));
    EXPECT_TRUE(player.lastError().starts_with("Hälytysääni katkesi: ")) << player.lastError();
    EXPECT_EQ(said(), "") << "a sound that started gets no box";
    EXPECT_TRUE(player.isOpen());
    EXPECT_LT(player.position(), player.length());
}

TEST_F(ServerFaults, ServerKilledBetweenChoosingAndTheAlarmGetsTheBox)
{
    server.start();
    player.open(tone); // connects to the server and makes the stream ready
    // Killed once it is ready, as between a choice and an alarm: killed within
    // the first milliseconds of a connection, libpulse 16.1 can spin forever
    // (pa_pstream_unlink, with a shared ring buffer still pending).
    ASSERT_TRUE(waitFor(streamReady));
    server.kill();
    const std::string text = playError();
    EXPECT_TRUE(cannotPlay(text)) << text;

    server.start();
    playsToTheEnd();
}

// A server that hangs (held stopped: its socket takes connections, nothing
// answers) while the sound is being chosen, or later, once the alarm's stream
// waits at it: neither choosing nor the play waits for it. The play is still
// on its way when it returns, and says after a while that the server does not
// answer; once the server runs again the next play plays.
class HungServer : public ServerFaults, public testing::WithParamInterface<bool>
{
};

TEST_P(HungServer, NeverHoldsTheCaller)
{
    const bool heldOnceReady = GetParam();
    server.start();
    if (!heldOnceReady)
        server.hold();
    player.open(tone);
    EXPECT_TRUE(player.isOpen());
    if (heldOnceReady) {
        ASSERT_TRUE(waitFor(streamReady));
        server.hold();
    }
    player.play();
    // Had the play waited for the server, it would have given up by now.
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(said(), "");
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }));
    EXPECT_EQ(said(), "Hälytysääntä ei voi soittaa: äänipalvelin ei vastaa.");
    EXPECT_TRUE(player.isOpen());

    server.resume();
    playsToTheEnd();
}

INSTANTIATE_TEST_SUITE_P(ServerFaults, HungServer, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "OnceTheStreamIsReady" : "WhileChoosing");
});

class ServerOutage : public ServerFaults, public testing::WithParamInterface<int>
{
};

// However long the server was away, the next play after it is back plays: a
// new connection each time one is needed, never a client that gave up.
TEST_P(ServerOutage, NextAlarmAfterTheServerIsBackPlays)
{
    const auto outage = std::chrono::seconds(GetParam());
    server.start();
    player.open(longTone);
    playsToTheEnd();

    ASSERT_EQ(playError(), "");
    ASSERT_TRUE(waitFor([&] { return player.position() > 0; }));
    server.kill();
    const auto wentAway = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }, 5s));
    const std::string text = playError();
    EXPECT_TRUE(cannotPlay(text)) << text;

    // The outage itself is the scenario: the server stays away this long.
    std::this_thread::sleep_until(wentAway + outage);
    server.start();
    playsToTheEnd();
    playsToTheEnd();
}

INSTANTIATE_TEST_SUITE_P(ServerFaults, ServerOutage, testing::Values(1, 10),
                         [](const auto& info) { return std::to_string(info.param) + "s"; });

// A server that hangs in the middle of the alarm (held stopped) is noticed:
// the sound goes quiet as when the server dies, with no box, and the player
// lets go of the stream and the connection, so that the server, once it runs
// again, does not play the rest seconds late.
TEST_F(ServerFaults, ServerHungWhileTheAlarmPlaysGoesQuietAndNothingPlaysLate)
{
    server.start();
    player.open(longTone);
    ASSERT_EQ(playError(), "");
    ASSERT_TRUE(waitFor([&] { return player.position() > 0; }));
    server.hold();
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); })) << "the hang went unnoticed";
    EXPECT_EQ(player.lastError(), "Hälytysääni katkesi: äänipalvelin ei vastaa.");
    EXPECT_EQ(said(), "") << "a sound that started gets no box";

    streamrequests::forget();
    server.resume();
    ASSERT_TRUE(waitFor(streamReady)); // the server has dealt with the old connection by now
    EXPECT_TRUE(nothingPlaysAtTheServer()) << server.pactl("list sink-inputs");
    playsToTheEnd();
}

// What the server had been handed when it hung is out of the player's reach;
// PulseAudio's null sink renders all it missed as soon as it runs again, the
// stream's buffer with it, before it sees that the player let go. Held past
// the answer timeout in the middle of a long alarm, the server must not have
// more of the rest to play late than the stream keeps at the server.
TEST_F(ServerFaults, RestOfAHungAlarmPlayedLateIsShort)
{
    const std::string alarm = dir.file("alarm.wav");
    write(alarm, {.rate = 8000, .seconds = 12});
    server.start();
    SinkMonitor sink(server.address());
    player.open(alarm);
    ASSERT_EQ(playError(), "");
    // Playing for a while: the stream holds what it keeps while it plays.
    ASSERT_TRUE(waitFor([&] { return sink.soundSeconds() >= 1; })) << "the alarm was not heard";
    ASSERT_TRUE(player.isPlaying());

    server.hold();
    const auto held = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); })) << "the hang went unnoticed";
    EXPECT_EQ(player.lastError(), "Hälytysääni katkesi: äänipalvelin ei vastaa.");
    // The scenario: held well past the answer timeout.
    std::this_thread::sleep_until(held + 5s);
    const double heardBefore = sink.soundSeconds();
    const double recordedBefore = sink.seconds();
    server.resume();
    // Three seconds recorded since: more than any rest the server holds,
    // whether it renders it at once or in time.
    ASSERT_TRUE(waitFor([&] { return sink.seconds() - recordedBefore >= 3; }, 20s))
        << "the sink's monitor did not go on";
    const double late = sink.soundSeconds() - heardBefore;
    std::printf("rest of the hung alarm heard once the server ran again: %.3f s\n", late);
    EXPECT_LE(late, maxLateRest) << "seconds of the hung alarm played late";
}

// The next alarm comes while the server hangs in the middle of the one before:
// the sound the server no longer plays does not stand in for it. The server
// stays away: the box at the answer timeout, and nothing plays late once it
// runs again. It runs again in time: the new alarm plays, whole.
class AlarmDueWhileHung : public ServerFaults, public testing::WithParamInterface<bool>
{
};

TEST_P(AlarmDueWhileHung, GetsItsOwnSoundOrTheBox)
{
    const bool backInTime = GetParam();
    server.start();
    player.open(longTone);
    ASSERT_EQ(playError(), "");
    ASSERT_TRUE(waitFor([&] { return player.position() > 0; }));
    server.hold();
    if (backInTime) {
        // The scenario: the alarm comes when the server has hung for a while,
        // so that it is found hung before this alarm's own answer timeout.
        std::this_thread::sleep_for(2500ms);
    }
    streamrequests::forget();
    const auto due = std::chrono::steady_clock::now();
    player.play();
    EXPECT_TRUE(player.isPlaying());

    if (backInTime) {
        // Resumed once the player has let go of the hung sound.
        ASSERT_TRUE(waitFor([&] { return player.position() == 0; }));
        server.resume();
        ASSERT_TRUE(waitFor([&] { return player.position() > 0 || !player.isPlaying(); }));
        EXPECT_EQ(streamrequests::connected(), 1);
        EXPECT_TRUE(streamrequests::latest().uncorked) << "the alarm had no stream of its own";
        ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }));
        EXPECT_EQ(said(), "");
        EXPECT_EQ(player.lastError(), "");
        EXPECT_EQ(player.position(), player.length());
        return;
    }
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - due, 2900ms) << "gave up before the timeout";
    EXPECT_EQ(said(), "Hälytysääntä ei voi soittaa: äänipalvelin ei vastaa.");
    EXPECT_TRUE(player.isOpen());
    server.resume();
    ASSERT_TRUE(waitFor(streamReady));
    EXPECT_TRUE(nothingPlaysAtTheServer()) << server.pactl("list sink-inputs");
    playsToTheEnd();
}

INSTANTIATE_TEST_SUITE_P(ServerFaults, AlarmDueWhileHung, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "ServerBackInTime" : "ServerStaysAway");
});

// Whatever took the stream made ready for the next alarm (the server
// restarted, a hang made a play give up, the sound broke off), a new one is
// made ready without waiting for a play, so the next alarm only uncorks it.
enum class Loss
{
    Restart,
    HangGaveUp,
    BrokeOff
};

class LostStream : public ServerFaults, public testing::WithParamInterface<Loss>
{
};

TEST_P(LostStream, IsMadeReadyAgainBeforeTheNextAlarm)
{
    server.start();
    player.open(longTone);
    ASSERT_TRUE(waitFor(streamReady));
    switch (GetParam()) {
    case Loss::Restart:
        server.kill();
        streamrequests::forget();
        server.start();
        break;
    case Loss::HangGaveUp:
        server.hold();
        EXPECT_EQ(playError(), "Hälytysääntä ei voi soittaa: äänipalvelin ei vastaa.");
        streamrequests::forget();
        server.resume();
        break;
    case Loss::BrokeOff:
        ASSERT_EQ(playError(), "");
        ASSERT_TRUE(waitFor([&] { return player.position() > 0; }));
        server.kill();
        ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }));
        streamrequests::forget();
        server.start();
        break;
    }
    ASSERT_TRUE(waitFor(streamReady)) << "nothing made ready without a play";
    const int streams = streamrequests::connected();
    player.play();
    EXPECT_TRUE(streamrequests::latest().uncorked) << "the play found no stream ready";
    EXPECT_EQ(streamrequests::connected(), streams);
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }));
    EXPECT_EQ(said(), "");
    EXPECT_EQ(player.lastError(), "");
}

INSTANTIATE_TEST_SUITE_P(ServerFaults, LostStream,
                         testing::Values(Loss::Restart, Loss::HangGaveUp, Loss::BrokeOff),
                         [](const auto& info) {
                             switch (info.param) {
                             case Loss::Restart:
                                 return std::string("ServerRestarted");
                             case Loss::HangGaveUp:
                                 return std::string("HangGaveUp");
                             case Loss::BrokeOff:
                                 return std::string("SoundBrokeOff");
                             }
                             return std::string();
                         });

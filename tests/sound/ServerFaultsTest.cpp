// SPDX-License-Identifier: MIT
// The alarm against a real sound server that is not there, goes away, hangs or
// comes back: a play never waits for the server, one that cannot start says
// why, a sound that breaks off goes quiet, and whenever the server is back the
// next play plays.
#include "SoundPlayer.h"
#include "SoundServer.h"
#include "StreamRequests.h"
#include "TestSounds.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using naksuri::SoundPlayer;
using namespace std::chrono_literals;
using namespace testsounds;

namespace {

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

// SPDX-License-Identifier: MIT
// The alarm against a real sound server that is not there, goes away or comes
// back: a play that cannot start says why at once, a sound that breaks off goes
// quiet, and whenever the server is back the next play plays.
#include "SoundError.h"
#include "SoundPlayer.h"
#include "SoundServer.h"
#include "TestSounds.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using naksuri::SoundError;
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
    }

    // What a play says when it cannot start; empty when it plays. It must
    // return promptly either way: the window waits for it.
    static std::string playError(SoundPlayer& player)
    {
        const auto started = std::chrono::steady_clock::now();
        std::string text;
        try {
            player.play();
        } catch (const SoundError& error) {
            text = error.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, 4s) << "play must not hang";
        return text;
    }

    static void playsToTheEnd(SoundPlayer& player)
    {
        ASSERT_EQ(playError(player), "");
        EXPECT_TRUE(player.isPlaying());
        ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); })) << "the sound never ended";
        EXPECT_EQ(player.lastError(), "");
        EXPECT_EQ(player.position(), player.length());
    }

    static bool cannotPlay(const std::string& text)
    {
        return text.starts_with("Hälytysääntä ei voi soittaa: ");
    }

    TempDir dir;
    SoundServer server{dir.path()};
    std::string tone = dir.file("tone.wav");
    std::string longTone = dir.file("long.wav");
};

} // namespace

TEST_F(ServerFaults, NoServerAtTheAlarmSaysSoThenPlaysOnceItRuns)
{
    SoundPlayer player;
    player.open(tone); // choosing needs no server
    const std::string text = playError(player);
    EXPECT_TRUE(cannotPlay(text)) << text;
    EXPECT_TRUE(player.isOpen());
    EXPECT_FALSE(player.isPlaying());

    server.start();
    playsToTheEnd(player);
}

TEST_F(ServerFaults, ServerKilledWhileTheAlarmPlaysGoesQuiet)
{
    server.start();
    SoundPlayer player;
    player.open(longTone);
    ASSERT_EQ(playError(player), "");
    ASSERT_TRUE(waitFor([&] { return player.position() > 0; }));
    server.kill();
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }, 5s));
    EXPECT_TRUE(player.lastError().starts_with("Hälytysääni katkesi: ")) << player.lastError();
    EXPECT_TRUE(player.isOpen());
    EXPECT_LT(player.position(), player.length());
}

TEST_F(ServerFaults, ServerKilledBetweenChoosingAndTheAlarmGetsTheBox)
{
    server.start();
    SoundPlayer player;
    player.open(tone); // connects to the server
    server.kill();
    const std::string text = playError(player);
    EXPECT_TRUE(cannotPlay(text)) << text;

    server.start();
    playsToTheEnd(player);
}

class ServerOutage : public ServerFaults, public testing::WithParamInterface<int>
{
};

// However long the server was away, the next play after it is back plays: a
// new connection each time one is needed, never a client that gave up.
TEST_P(ServerOutage, NextAlarmAfterTheServerIsBackPlays)
{
    const auto outage = std::chrono::seconds(GetParam());
    server.start();
    SoundPlayer player;
    player.open(longTone);
    playsToTheEnd(player);

    ASSERT_EQ(playError(player), "");
    ASSERT_TRUE(waitFor([&] { return player.position() > 0; }));
    server.kill();
    const auto wentAway = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }, 5s));
    const std::string text = playError(player);
    EXPECT_TRUE(cannotPlay(text)) << text;

    // The outage itself is the scenario: the server stays away this long.
    std::this_thread::sleep_until(wentAway + outage);
    server.start();
    playsToTheEnd(player);
    playsToTheEnd(player);
}

INSTANTIATE_TEST_SUITE_P(ServerFaults, ServerOutage, testing::Values(1, 10),
                         [](const auto& info) { return std::to_string(info.param) + "s"; });

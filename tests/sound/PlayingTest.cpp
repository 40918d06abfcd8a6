// SPDX-License-Identifier: MIT
// The alarm as a real sound server plays it: a stream that starts at once and
// then cannot run dry, and files that only decode forward played again and
// again.
#include "SoundPlayer.h"
#include "SoundServer.h"
#include "TestSounds.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

using naksuri::SoundPlayer;
using namespace std::chrono_literals;
using namespace testsounds;

namespace {

class Playing : public testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("PULSE_SERVER", server.address().c_str(), 1);
        server.start();
    }

    void playsToTheEnd()
    {
        player.play();
        ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); })) << "the sound never ended";
        EXPECT_EQ(player.lastError(), "");
        EXPECT_EQ(player.position(), player.length());
    }

    TempDir dir;
    SoundServer server{dir.path()};
    SoundPlayer player; // goes before the server
};

} // namespace

// Waiting for the alarm the stream holds only the sound's first milliseconds,
// so that the server's output runs with a short latency and the alarm is heard
// at once. Playing, it asks the server to keep a second buffered: on a busy
// machine the sound thread may not run for a while, and the server must not
// run dry meanwhile. What the server agreed to is read back (PulseAudio keeps
// about half of it in its output, the rest in the stream), so this does not
// depend on how busy the machine is.
TEST_F(Playing, StreamStartsShortThenKeepsAGenerousBuffer)
{
    write(dir.file("long.wav"), {.rate = 48000, .channels = 2, .seconds = 3});
    player.open(dir.file("long.wav"));
    ASSERT_TRUE(waitFor([&] { return player.serverBuffer() > 0us; })) << "no stream made ready";
    EXPECT_LE(player.serverBuffer(), 50ms);

    player.play();
    ASSERT_TRUE(waitFor([&] { return player.serverBuffer() >= 250ms; }))
        << "the playing stream keeps only " << player.serverBuffer().count() << " µs";
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }));
    EXPECT_EQ(player.lastError(), "");

    // The next alarm's stream is short again.
    ASSERT_TRUE(waitFor([&] { return player.serverBuffer() > 0us; }));
    EXPECT_LE(player.serverBuffer(), 50ms);
}

// GSM 6.10 in WAV, as telephone systems record it: libsndfile decodes it but
// cannot seek in it. Every alarm still plays it whole from the start, also
// once the file's name is gone.
TEST_F(Playing, FileThatOnlyDecodesForwardPlaysEveryTime)
{
    const std::string gsm = dir.file("phone.wav");
    write(gsm, {.rate = 8000, .seconds = 0.4, .format = SF_FORMAT_WAV | SF_FORMAT_GSM610});
    player.open(gsm);
    ASSERT_GT(player.length(), 3000);
    playsToTheEnd();
    ASSERT_EQ(::unlink(gsm.c_str()), 0);
    playsToTheEnd();
    playsToTheEnd();
}

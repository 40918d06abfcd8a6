// SPDX-License-Identifier: MIT
// The alarm as a real sound server plays it: a stream that starts at once and
// then cannot run dry, and files that only decode forward played again and
// again.
#include "SoundServer.h"
#include "StreamRequests.h"
#include "TestSounds.h"
#include "sound/SoundPlayer.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A thread's name as ps and top show it; the process's is its main thread's.
std::string threadName(const std::filesystem::path& task)
{
    std::ifstream in(task / "comm");
    std::string name;
    std::getline(in, name);
    return name;
}

} // namespace

// The sound thread goes by a name of its own, and the program keeps its name:
// ps, pgrep -x and killall still find it once a sound was chosen.
TEST_F(Playing, SoundThreadHasItsOwnNameAndTheProgramKeepsItsName)
{
    // The kernel keeps 15 bytes of a name.
    const std::string programName = std::string(program_invocation_short_name).substr(0, 15);
    write(dir.file("tone.wav"), {});
    player.open(dir.file("tone.wav")); // starts the sound thread
    playsToTheEnd();

    EXPECT_EQ(threadName("/proc/self"), programName);
    int soundThreads = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() != std::to_string(::getpid()))
            soundThreads += threadName(task.path()) == "naksuri-sound";
    }
    EXPECT_EQ(soundThreads, 1) << "no thread beside the main one is the sound thread";
}

// Waiting for the alarm the stream asks for a short buffer, so that the
// server's output runs with a short latency and the alarm is heard at once,
// but is filled with the sound's first second all the same: uncorked on a busy
// machine, it must not run dry before the sound thread gets its turn. Once
// playing, it asks the server to keep a second and more buffered, for the same
// reason. The requests are read back as they leave for the server, so this
// does not depend on how busy the machine is.
TEST_F(Playing, StreamStartsShortAndFullThenKeepsAGenerousBuffer)
{
    write(dir.file("long.wav"), {.rate = 48000, .channels = 2, .seconds = 3});
    streamrequests::forget();
    player.open(dir.file("long.wav"));
    ASSERT_TRUE(waitFor([] { return streamrequests::latest().writtenWhileCorked >= 1s; }))
        << "the waiting stream holds only " << streamrequests::latest().writtenWhileCorked.count()
        << " µs";
    EXPECT_LE(streamrequests::latest().connectTarget, 50ms);

    player.play();
    ASSERT_TRUE(waitFor([] { return streamrequests::latest().playingTarget.has_value(); }))
        << "the playing stream never asked for more";
    EXPECT_GE(*streamrequests::latest().playingTarget, 1s);
    ASSERT_TRUE(waitFor([&] { return !player.isPlaying(); }));
    EXPECT_EQ(player.lastError(), "");

    // The next alarm's stream is short and full again.
    ASSERT_TRUE(waitFor([] { return streamrequests::connected() == 2; }));
    ASSERT_TRUE(waitFor([] { return streamrequests::latest().writtenWhileCorked >= 1s; }));
    EXPECT_LE(streamrequests::latest().connectTarget, 50ms);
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

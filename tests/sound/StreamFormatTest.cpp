// SPDX-License-Identifier: MIT
// The format the sound server is handed for a file: a rate every server plays
// and the file's channels as far as a stream carries them, whatever the file
// declares.
#include "sound/StreamFormat.h"

#include <gtest/gtest.h>

using naksuri::streamFormat;

TEST(StreamFormat, KeepsPlayableRatesAndMapsTheRestTo48kHz)
{
    struct Case
    {
        int fileRate;
        int fileChannels;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {1000, 1, 48000, 1},       // the lowest a file may have
        {5512, 2, 48000, 2},       //
        {8000, 1, 8000, 1},        // the lowest kept
        {44100, 2, 44100, 2},      //
        {192000, 1, 192000, 1},    // the highest kept
        {384000, 2, 48000, 2},     //
        {768000, 1, 48000, 1},     // the highest a file may have
        {48000, 6, 48000, 6},      // 5.1 as it is: the server mixes it
        {48000, 32, 48000, 32},    // the most a stream carries
        {16000, 33, 16000, 1},     // more: all mixed into one
        {16000, 255, 16000, 1},    //
        {2147483647, 0, 48000, 1}, // beyond any file: still a playable choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileRate << " Hz, " << c.fileChannels << " channels");
        const auto format = streamFormat(c.fileRate, c.fileChannels);
        EXPECT_EQ(format.rate, c.rate);
        EXPECT_EQ(format.channels, c.channels);
    }
}

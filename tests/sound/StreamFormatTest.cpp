// SPDX-License-Identifier: MIT
// The format the sound server is handed for a file: a rate every server plays
// and one or two channels, whatever the file declares.
#include "StreamFormat.h"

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
        {48000, 6, 48000, 2},      // 5.1 mixed onto two
        {16000, 255, 16000, 2},    //
        {2147483647, 0, 48000, 1}, // beyond any file: still a playable choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileRate << " Hz, " << c.fileChannels << " channels");
        const auto format = streamFormat(c.fileRate, c.fileChannels);
        EXPECT_EQ(format.rate, c.rate);
        EXPECT_EQ(format.channels, c.channels);
    }
}

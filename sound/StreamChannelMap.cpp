// SPDX-License-Identifier: MIT
#include "StreamChannelMap.h"

#include "SoundFile.h"

#include <algorithm>
#include <array>
#include <sndfile.h>
#include <vector>

namespace naksuri {

namespace {

// Builds the channel map for a stream from the best source there is. streamChannelMap settles one
// channel as mono, then tries the file's own places through fromFile, which translates each with
// serverPosition, then the usual order of the container for 3 to 8 channels, and leaves other
// counts to libpulse. The tables are constant and nothing is kept between calls, so the same file
// and channel count give the same map.
constexpr auto FL = PA_CHANNEL_POSITION_FRONT_LEFT;
constexpr auto FR = PA_CHANNEL_POSITION_FRONT_RIGHT;
constexpr auto FC = PA_CHANNEL_POSITION_FRONT_CENTER;
constexpr auto LFE = PA_CHANNEL_POSITION_LFE;
constexpr auto RL = PA_CHANNEL_POSITION_REAR_LEFT;
constexpr auto RR = PA_CHANNEL_POSITION_REAR_RIGHT;
constexpr auto RC = PA_CHANNEL_POSITION_REAR_CENTER;
constexpr auto SL = PA_CHANNEL_POSITION_SIDE_LEFT;
constexpr auto SR = PA_CHANNEL_POSITION_SIDE_RIGHT;

using Order = std::vector<pa_channel_position_t>;

// The orders for 3 to 8 channels when a file names none: WAV's and FLAC's
// (FLAC defines them, WAV writers follow the same speaker masks), and Ogg's
// (Vorbis defines them, Opus takes them over).
const std::array<Order, 6> commonOrders = {
    Order{FL, FR, FC},
    Order{FL, FR, RL, RR},
    Order{FL, FR, FC, RL, RR},
    Order{FL, FR, FC, LFE, RL, RR},
    Order{FL, FR, FC, LFE, RC, SL, SR},
    Order{FL, FR, FC, LFE, RL, RR, SL, SR},
};
// Indexed like commonOrders, by channel count minus 3, so a row's place and its length both
// matter. From 3 channels on, except for 4, the centre comes second here: a six-channel Ogg file
// read by the other table would have its centre played at the front right.
const std::array<Order, 6> oggOrders = {
    Order{FL, FC, FR},
    Order{FL, FR, RL, RR},
    Order{FL, FC, FR, RL, RR},
    Order{FL, FC, FR, RL, RR, LFE},
    Order{FL, FC, FR, SL, SR, RC, LFE},
    Order{FL, FC, FR, SL, SR, RL, RR, LFE},
};

// libsndfile's name for a place, as the server names it; INVALID for none.
pa_channel_position_t serverPosition(int place, int& aux)
{
    // The plain and the FRONT_ names lead to the same position, so a file that lists both LEFT and
    // FRONT_LEFT has a repeated place for fromFile, which then turns its map down.
    switch (place) {
    case SF_CHANNEL_MAP_MONO:
        return PA_CHANNEL_POSITION_MONO;
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
        return FL;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
        return FR;
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER:
        return FC;
    case SF_CHANNEL_MAP_REAR_CENTER:
        return RC;
    case SF_CHANNEL_MAP_REAR_LEFT:
        return RL;
    case SF_CHANNEL_MAP_REAR_RIGHT:
        return RR;
    case SF_CHANNEL_MAP_LFE:
        return LFE;
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
        return PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER;
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
        return PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER;
    case SF_CHANNEL_MAP_SIDE_LEFT:
        return SL;
    case SF_CHANNEL_MAP_SIDE_RIGHT:
        return SR;
    case SF_CHANNEL_MAP_TOP_CENTER:
        return PA_CHANNEL_POSITION_TOP_CENTER;
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
        return PA_CHANNEL_POSITION_TOP_FRONT_LEFT;
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
        return PA_CHANNEL_POSITION_TOP_FRONT_RIGHT;
    case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
        return PA_CHANNEL_POSITION_TOP_FRONT_CENTER;
    case SF_CHANNEL_MAP_TOP_REAR_LEFT:
        return PA_CHANNEL_POSITION_TOP_REAR_LEFT;
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
        return PA_CHANNEL_POSITION_TOP_REAR_RIGHT;
    case SF_CHANNEL_MAP_TOP_REAR_CENTER:
        return PA_CHANNEL_POSITION_TOP_REAR_CENTER;
    // Ambisonic components are no speakers' places.
    case SF_CHANNEL_MAP_AMBISONIC_B_W:
    case SF_CHANNEL_MAP_AMBISONIC_B_X:
    case SF_CHANNEL_MAP_AMBISONIC_B_Y:
    case SF_CHANNEL_MAP_AMBISONIC_B_Z:
        // aux counts on across one file's channels, so four components become AUX0 to AUX3. One
        // shared value would look like a repeated place to fromFile.
        return pa_channel_position_t(PA_CHANNEL_POSITION_AUX0 + aux++);
    default:
        return PA_CHANNEL_POSITION_INVALID;
    }
}

// The file's own map, if every channel has a place of its own.
bool fromFile(const std::vector<int>& places, pa_channel_map& map)
{
    int aux = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Entries are written before they are judged, so a false return leaves some behind. The
        // caller then overwrites every entry in use or has libpulse set up the map anew.
        map.map[i] = serverPosition(places[i], aux);
        // The search covers just the entries before i and returns map.map + i when it finds none.
        // For left, right, left it finds index 0 at i = 2, and the map is refused.
        if (map.map[i] == PA_CHANNEL_POSITION_INVALID ||
            std::find(map.map, map.map + i, map.map[i]) != map.map + i)
            return false;
    }
    return true;
}

} // namespace

pa_channel_map streamChannelMap(const SoundFile& file, int streamChannels)
{
    pa_channel_map map{};
    map.channels = std::uint8_t(streamChannels);
    // Decided before the file's map is looked at, so a single channel that the file calls left is
    // still mono.
    if (streamChannels == 1) {
        map.map[0] = PA_CHANNEL_POSITION_MONO;
        return map;
    }
    // The size check comes first: it passes over a file without a map and keeps fromFile from
    // filling more or fewer entries than the stream has channels.
    if (file.channelMap().size() == std::size_t(streamChannels) && fromFile(file.channelMap(), map))
        return map;
    const auto& orders = file.majorFormat() == SF_FORMAT_OGG ? oggOrders : commonOrders;
    if (streamChannels >= 3 && streamChannels <= 8) {
        // Six channels take row 3, which for a WAV file is FL, FR, FC, LFE, RL, RR.
        const Order& order = orders[std::size_t(streamChannels - 3)];
        std::copy(order.begin(), order.end(), map.map);
        return map;
    }
    // Stereo, and beyond 8 the speaker masks' order, then numbered channels.
    pa_channel_map_init_extend(&map, unsigned(streamChannels), PA_CHANNEL_MAP_WAVEEX);
    return map;
}

} // namespace naksuri

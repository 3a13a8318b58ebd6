#pragma once

// The background music's playlist and its draw. Plain C++.

#include <array>
#include <cstdint>
#include <random>
#include <string>

struct SongPage
{
    const char* hash;     // 32 upper-case hexadecimal digits
    const char* album_id; // decimal; nullptr: the address ends with the hash
};

inline constexpr std::array<SongPage, 14> SongPages = {{
    {"F330BDAFBC802473AF335491E22EFB7F", "352554"},
    {"FCF65615A82808E4B83820BEE14D987F", "563448"},
    {"447C42B45DCDBB4FD19DC59F40123CA5", "562846"},
    {"982C6E7DFF214CFE12EF80A388AA0A93", "582062"},
    {"5A2AC6614BD49F2FE14CC68D0128A78B", "2518027"},
    {"94E8367D900C999A2CEB707C5C45CCE7", nullptr},
    {"E112E2B40C9F2EF4F20E68D61BA2194E", "1720986"},
    {"2C1F71BECDB75DB0817CE53BA8075574", "558805"},
    {"9F530859C85C9A9123A78558EFC8CE23", "582586"},
    {"B7886544E78D7FA9675A843871CA4196", "1777821"},
    {"F17ADEE3D1B3B97FBAB27597D845C650", "971783"},
    {"F7354779D263ABCB4EC633CA931B5BF6", "973932"},
    {"315D058D752BFC75C9B3D0D4FADA219B", "1843533"},
    {"D8235982C51F7FE8859092BA24C1B841", "1942089"},
}};

// The page of song number n (1 to 14) under the music site's base address.
std::string songPageAddress(const std::string& musicSiteBase, int number);

// The program-wide music state.
struct MusicState
{
    std::int32_t music_setting = 0;
    std::int32_t current_song_number = 0;
    std::string current_song_address;
};

// Draws song numbers. Every draw reseeds the generator with the tick count
// plus an offset that grows by 100 plus the low 8 bits of that sum, so two
// draws within one millisecond still differ. A draw may repeat the song
// that is playing.
class SongDraw
{
public:
    int draw(std::uint32_t tickCount);

private:
    std::uint32_t m_offset = 0;
    std::minstd_rand m_generator;
};

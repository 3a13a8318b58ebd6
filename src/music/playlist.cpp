/*
 * Builds a song's web address from its number and draws song numbers from 1 to 14 for the
 * background music.
 */
#include "playlist.h"

#include "config/siteaddresses.h"

#include <cstdlib>

std::string songPageAddress(const std::string& musicSiteBase, int number)
{
    // Song 1 is entry 0; at() throws std::out_of_range for 0 or 15.
    const SongPage& song = SongPages.at(std::size_t(number - 1));
    std::string path = std::string("/song/#hash=") + song.hash;
    if (song.album_id)
        path += std::string("&album_id=") + song.album_id;
    return joinHostAndPath(musicSiteBase, path);
}

int SongDraw::draw(std::uint32_t tickCount)
{
    const std::uint32_t seed = tickCount + m_offset;
    m_generator.seed(seed);
    m_offset += 100 + (seed & 0xFF);
    const auto next = std::int64_t(m_generator());
    return 1 + int(std::llabs(next) % 14);
}

/*
 * Converts between UTF-8 and GBK with iconv, one 4096-byte buffer at a time, until the input is
 * used up. A sequence that iconv reports as an error fails the whole conversion, so no partial
 * text is returned.
 */
#include "system/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace {

std::optional<std::string> convert(const char* to, const char* from, std::string_view in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return std::nullopt;
    std::string out;
    std::string inCopy(in);
    char* src = inCopy.data();
    size_t srcLeft = inCopy.size();
    char buffer[4096];
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, size_t(dst - buffer));
        // E2BIG only means the buffer is full: its bytes are already in out, and the next round
        // goes on from src.
        if (r == size_t(-1) && errno != E2BIG) {
            ok = false; // EILSEQ: not representable; EINVAL: cut-off sequence
            break;
        }
    }
    if (ok) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        // A null input makes iconv write out whatever it still holds back.
        iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, size_t(dst - buffer));
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<std::string> utf8ToGbk(std::string_view utf8)
{
    return convert("GBK", "UTF-8", utf8);
}

std::optional<std::string> gbkToUtf8(std::string_view gbk)
{
    return convert("UTF-8", "GBK", gbk);
}

#pragma once

// The name a download is saved under, from what a server suggested. The
// server's answer can be rewritten by anyone on the path, so the suggestion
// never picks a folder: it is reduced to one plain file name. Plain C++ (UTF-8
// bytes) so that the Windows build shares it.

#include <string>
#include <string_view>

// At most this many bytes: the longest name common file systems take.
inline constexpr std::size_t MAX_FILE_NAME_BYTES = 255;

// One file name from a suggestion: its last component only (no folder, no
// "..", on either kind of slash), without control characters (C0, C1),
// format characters (bidirectional overrides, zero-width marks) or line
// separators, those Windows forbids in names replaced by "_", without
// leading dots or blanks or trailing ones, at most MAX_FILE_NAME_BYTES bytes
// (the stem is shortened at a character boundary, the extension kept), and
// in the end never a device name Windows reserves (CON, CONIN$, NUL, COM0,
// LPT¹, ...: given a leading "_"). A suggestion that
// leaves nothing falls back to the last segment of addressPath (a decoded
// address path), and then to "download".
std::string safeDownloadName(std::string_view suggested, std::string_view addressPath = {});

// What a Content-Disposition header asks: to save the answer as a file
// ("attachment"), and under which suggested name (UTF-8, not yet cleaned:
// pass it through safeDownloadName). "filename*" (RFC 5987) wins over
// "filename"; a plain name in bytes that are not UTF-8 is read as Latin-1,
// and one sent percent-encoded (as many servers do for Chinese names) is
// decoded when that gives UTF-8.
struct ContentDisposition
{
    bool attachment = false;
    std::string fileName;
};
ContentDisposition parseContentDisposition(std::string_view header);

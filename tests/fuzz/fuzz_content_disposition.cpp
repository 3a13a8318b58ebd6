// Fuzz target for what a server's Content-Disposition header can make of a
// saved file's name: any header. The suggestion read from it is UTF-8, and
// the name saved under is one plain name: no folder, no "..", not empty, not
// over the length limit, still UTF-8, with nothing a reader does not see (no
// format character, no C0 or C1 control) and never a Windows device name.

#include "config/textrules.h"
#include "web/filename.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Written apart from the program's rule, as Windows reads a name: the part
// before the first dot, blanks after it ignored, in any case.
bool isDeviceName(const std::string& name)
{
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device)
            return true;
    for (const char* port : {"COM", "LPT"})
        for (const char* digit : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "\u00B9",
                                  "\u00B2", "\u00B3"})
            if (stem == std::string(port) + digit)
                return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view header(reinterpret_cast<const char*>(data), size);
    const ContentDisposition d = parseContentDisposition(header);
    if (!isValidUtf8(d.fileName))
        std::abort();
    const std::string name = safeDownloadName(d.fileName, "/wps/file.zip");
    if (name.empty() || name.size() > MAX_FILE_NAME_BYTES || name == "." || name == ".."
        || name.find_first_of("/\\") != std::string::npos || name.front() == '.'
        || !isValidUtf8(name) || hasHiddenCharacter(name) || isDeviceName(name))
        std::abort();
    return 0;
}

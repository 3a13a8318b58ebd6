// Fuzz target for what a server's Content-Disposition header can make of a
// saved file's name: any header. The suggestion read from it is UTF-8, and
// the name saved under is one plain name: no folder, no "..", not empty, not
// over the length limit, still UTF-8.

#include "config/textrules.h"
#include "web/filename.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view header(reinterpret_cast<const char*>(data), size);
    const ContentDisposition d = parseContentDisposition(header);
    if (!isValidUtf8(d.fileName))
        std::abort();
    const std::string name = safeDownloadName(d.fileName, "/wps/file.zip");
    if (name.empty() || name.size() > MAX_FILE_NAME_BYTES || name == "." || name == ".."
        || name.find_first_of("/\\") != std::string::npos || name.front() == '.'
        || !isValidUtf8(name))
        std::abort();
    return 0;
}

// Fuzz target for the address builders: any host settings give addresses
// that start with their host (less trailing "/") and end with the entry's
// path, for every catalogue entry, song page and the notes address.

#include "catalogue/catalogue.h"
#include "config/siteaddresses.h"
#include "music/playlist.h"
#include "update/updatelogic.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string host(reinterpret_cast<const char*>(data), size);
    BuildSettings s;
    s.SoftwareFileServer = s.ImageStoreHost = s.SecondFileHost = s.ShareSite = host;
    s.VendorDownloadHosts = {host, host, host};
    s.MusicSiteBase = s.update_base_address = host;
    std::string trimmed = host;
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    for (const CatalogueEntry& e : catalogueTable()) {
        const std::string a = catalogueAddress(e, s);
        if (e.host == CatalogueHost::None ? !a.empty() : a != trimmed + e.path)
            std::abort();
    }
    for (int n = 1; n <= 14; ++n)
        if (songPageAddress(host, n).rfind(trimmed + "/song/#hash=", 0) != 0)
            std::abort();
    if (updateNotesAddress(s).find("/jc.asp?yanzheng=gengxin&s=") == std::string::npos)
        std::abort();
    return 0;
}

#include "catalogue.h"

#include "config/siteaddresses.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>

namespace {

using A = CatalogueAction;
using H = CatalogueHost;

int columnsOf(int page)
{
    return page <= 1 ? 6 : 13;
}

class Builder
{
public:
    explicit Builder(std::vector<CatalogueEntry>& out)
        : m_out(out)
    {
    }

    Builder& page(int p)
    {
        m_page = p;
        m_index = 0;
        return *this;
    }

    Builder& add(const char* button, const char* caption, const char* icon, A action,
                 H host = H::None, const char* path = "")
    {
        CatalogueEntry e;
        e.page = m_page;
        e.row = m_index / columnsOf(m_page);
        e.column = m_index % columnsOf(m_page);
        e.button = button;
        e.icon = icon;
        e.caption = m_page == 1 ? "" : caption;
        e.action = action;
        e.host = host;
        e.path = path;
        m_out.push_back(std::move(e));
        ++m_index;
        return *this;
    }

    Builder& download(const char* button, const char* caption, const char* icon, H host,
                      const char* path)
    {
        return add(button, caption, icon, A::NavigateDownload, host, path);
    }

    // 谷歌浏览器<n> for each n: the numbered placeholders.
    Builder& placeholders(std::initializer_list<std::pair<int, int>> ranges)
    {
        for (auto [first, last] : ranges)
            for (int n = first; n <= last; ++n) {
                // Appended, not "literal" + string: GCC 12 at -O2 warns of an
                // overlap (-Wrestrict) that cannot happen in that join.
                std::string name = "谷歌浏览器";
                name += std::to_string(n);
                placeholder(name.c_str());
            }
        return *this;
    }

    Builder& placeholder(const char* button)
    {
        return add(button, PLACEHOLDER_CAPTION, "+", A::None);
    }

private:
    std::vector<CatalogueEntry>& m_out;
    int m_page = 0;
    int m_index = 0;
};

// The image store's path form: 12-digit time stamp / 32 hexadecimal digits /
// "disk" / date folders / file number ".gz", with the saved name as the query.
#define IMAGE(stamp, hash, date, number, name)                                                     \
    "/" stamp "/" hash "/disk/" date "/" number ".gz?filename=" name

std::vector<CatalogueEntry> buildCatalogue()
{
    std::vector<CatalogueEntry> c;
    Builder b(c);

    b.page(0)
        .download("谷歌浏览器64", "谷歌浏览器", "谷歌", H::SoftwareFileServer,
                  "/cy/【10】64位谷歌浏览器_无流氓_纯净珍藏版.exe")
        .download("微信", "微信", "微信", H::VendorWeixin, "/weixin/setup/weixin_setup_3.9.12.exe")
        .download("QQ", "腾讯QQ", "QQ", H::VendorQQ,
                  "/qqfile/qq/QQNT/Windows/QQ_9.9.16_241023_x64_01.exe")
        .download("企点", "腾讯企点", "企点", H::VendorQidian,
                  "/qidian/setup/qidian_setup_5.1.0_x64.exe")
        .download("Bandizip压缩", "Bandizip压缩", "Bz", H::SoftwareFileServer,
                  "/cy/【11】Bandizip压缩_7.36_安装版.exe")
        .download("搜狗输入法", "搜狗输入法", "输入", H::SoftwareFileServer,
                  "/cy/【12】搜狗输入法_14.8_正式版.exe")
        .download("迅雷", "迅雷", "迅雷", H::SoftwareFileServer, "/cy/【13】迅雷_11.4_精简版.exe")
        .download("暴风影音", "暴风影音", "暴风", H::SoftwareFileServer,
                  "/cy/【14】暴风影音_5.92_去广告版.exe")
        .download("爱奇艺", "爱奇艺", "奇艺", H::SoftwareFileServer,
                  "/cy/【15】爱奇艺_12.9_官方版.exe")
        .download("腾旭视频", "腾讯视频", "视频", H::SoftwareFileServer,
                  "/cy/【16】腾讯视频_11.108_官方版.exe")
        .download("百度云", "百度云盘", "云盘", H::SoftwareFileServer,
                  "/cy/【17】百度云盘_7.47_官方版.exe")
        .download("剪辑软件", "剪辑软件", "剪辑", H::SoftwareFileServer,
                  "/cy/剪辑软件_4.1_安装版.exe")
        .download("酷我音乐", "酷我音乐", "音乐", H::SoftwareFileServer,
                  "/cy/【18】酷我音乐_9.3_去广告版.exe")
        .download("cad看图", "CAD看图", "看图", H::SoftwareFileServer,
                  "/cy/【19】CAD看图_6.5_官方版.exe")
        .download("Flash", "Flash", "Fl", H::SoftwareFileServer, "/cy/Flash_34.0_修复版.exe")
        .download("格式工厂", "格式工厂", "格式", H::SoftwareFileServer,
                  "/cy/【20】格式工厂_5.18_去广告版.exe")
        .download("电脑录屏软件", "电脑录屏软件", "录屏", H::SoftwareFileServer,
                  "/cy/【21】电脑录屏软件_2.6_绿色版.exe")
        .download("极速浏览器", "360极速浏览器", "极速", H::SoftwareFileServer,
                  "/cy/【22】360极速浏览器_22.3_纯净版.exe");

    b.page(1)
        .download("ps", "", "Ps", H::SoftwareFileServer, "/PS 2023.zip")
        .download("ai", "", "Ai", H::SoftwareFileServer, "/AI 2023.zip")
        .download("pr", "", "Pr", H::SoftwareFileServer, "/PR 2023.zip")
        .download("ae", "", "Ae", H::SoftwareFileServer, "/AE 2023.zip")
        .download("au", "", "Au", H::SoftwareFileServer, "/AU 2023.zip")
        .download("me", "", "Me", H::SoftwareFileServer, "/ME 2023.zip")
        .download("LR", "", "Lr", H::SoftwareFileServer, "/LR 12.0.zip")
        .download("ID", "", "Id", H::SoftwareFileServer, "/ID 2023.zip")
        .download("CH", "", "Ch", H::SoftwareFileServer, "/CH 2023.zip")
        .download("IC", "", "Ic", H::SoftwareFileServer, "/IC 2023.zip")
        .download("AN", "", "An", H::SoftwareFileServer, "/AN 2023.zip")
        .add("me1", "", "+", A::ShowReminder);
    for (const char* name : {"ps2", "ai2", "pr2", "ae2", "au2", "me2", "ps3", "ai3", "pr3", "ae3",
                             "au3", "me3"})
        b.placeholder(name);

    b.page(2)
        .download("zuz", "2019zuz", "zuz", H::SoftwareFileServer, "/wps/WPS 2019 zuz版.zip")
        .download("rara版", "rara版", "ra", H::SoftwareFileServer, "/wps/WPS rara版.zip")
        .download("dovid", "dovid", "do", H::SoftwareFileServer, "/wps/WPS dovid版.zip")
        .download("divaz", "divaz", "di", H::SoftwareFileServer, "/wps/WPS divaz版.zip")
        .download("考试专用版", "考试专用版", "考试", H::SoftwareFileServer,
                  "/wps/WPS 考试专用版.exe")
        .download("佛山市专版", "佛山市专版", "佛山", H::SoftwareFileServer,
                  "/wps/WPS 佛山市专版.exe")
        .download("永久授权版", "永久授权版", "永久", H::SoftwareFileServer,
                  "/wps/WPS 永久授权版.exe")
        .download("繁体中文版", "繁体中文版", "繁体", H::SoftwareFileServer,
                  "/wps/WPS 繁体中文版.exe")
        .download("专业精简版", "专业精简版", "精简", H::SoftwareFileServer,
                  "/wps/WPS 专业精简版.exe")
        .placeholders({{4, 6}, {14, 14}})
        .download("Office2003", "Office2003", "03", H::SoftwareFileServer,
                  "/wps/Microsoft Office 2003.zip")
        .download("Office2007", "Office2007", "07", H::SoftwareFileServer,
                  "/wps/Microsoft Office 2007.zip")
        .download("Office2010", "Office2010", "10", H::SoftwareFileServer,
                  "/wps/Microsoft Office 2010.zip")
        .download("Office2013", "Office2013", "13", H::SoftwareFileServer,
                  "/wps/Microsoft Office 2013.zip")
        .download("Office2016", "Office2016", "16", H::SoftwareFileServer,
                  "/wps/Microsoft Office 2016.zip")
        .download("Office2019", "Office2019", "19", H::SoftwareFileServer,
                  "/wps/Microsoft Office 2019.zip")
        .placeholders({{79, 84}})
        .download("破解工具KMS", "破解工具", "KMS", H::SoftwareFileServer, "/wps/KMS 激活工具.zip");

    b.page(3).placeholders({{124, 129}, {15, 21}});
    b.page(4).placeholders({{118, 123}, {22, 28}});
    b.page(5).placeholders({{112, 117}, {29, 35}});
    b.page(6).placeholders({{106, 111}, {36, 42}});
    b.page(7).placeholders({{100, 105}, {43, 49}});
    b.page(8).placeholders({{94, 99}, {50, 56}});
    b.page(9).placeholders({{88, 93}, {57, 63}});
    b.page(10).placeholders({{1, 3}, {85, 87}, {65, 71}});

    b.page(11)
        .download("Windows7", "Windows7", "W7", H::ImageStore,
                  IMAGE("202411052130", "3f9a1c0e7b2d4c58a6e1f0b9d2c7e4a1", "2024/11/05", "18734201",
                        "Pure_Windows7_X64_latest.esd"))
        .download("Windows8", "Windows8", "W8", H::SecondFileHost,
                  "/d/OS/Win8/Win8.1_Chinese(Simplified)_x64.iso")
        .download("Windows10", "Windows10", "W10", H::ImageStore,
                  IMAGE("202411071842", "8c2e5d7a1f4b3e6c9a0d2f8b7e1c5a34", "2024/11/07", "18801557",
                        "Pure_Windows10_22h2_X64_2024.11.esd"))
        .download("Windows10t", "WIN10 ltsc", "10L", H::ImageStore,
                  IMAGE("202411081015", "b41d7e2a9c3f5b8e0a6d1c4f7b2e9a53", "2024/11/08", "18822906",
                        "Pure_Windows10_ltsc2021_X64_2024.11.esd"))
        .download("Windows11", "Windows11", "W11", H::ImageStore,
                  IMAGE("202411101903", "e7a3c9f1b5d2e8a4c0f6b3d9e1a7c5f2", "2024/11/10", "18874413",
                        "Pure_Windows11_X64_2024.11.esd"))
        .download("Windows11t", "WIN11 ltsc", "11L", H::ImageStore,
                  IMAGE("202411121247", "5d0b8f3e6a9c2d7f1b4e8a0c3f6d9b25", "2024/11/12", "18910078",
                        "Pure_Windows11_ltsc2024_X64_2024.11.esd"))
        .placeholders({{7, 13}});

    b.page(12)
        .add("vip视频解析", "解析视频", "VIP", A::OpenVideoWindow)
        .add("微信放撤回多开", "3.9.x防撤", "防撤", A::OpenInBrowser, H::ShareSite, "/kv7Xq2w9ZbAe")
        .placeholder("Windows43")
        .placeholder("Windows10t10")
        .placeholder("Windows44")
        .placeholder("Windows11t10")
        .placeholders({{72, 78}});
    return c;
}

#undef IMAGE

const std::string& hostOf(CatalogueHost host, const BuildSettings& s)
{
    static const std::string none;
    switch (host) {
    case H::SoftwareFileServer: return s.SoftwareFileServer;
    case H::ImageStore: return s.ImageStoreHost;
    case H::SecondFileHost: return s.SecondFileHost;
    case H::VendorQQ: return s.VendorDownloadHosts[0];
    case H::VendorQidian: return s.VendorDownloadHosts[1];
    case H::VendorWeixin: return s.VendorDownloadHosts[2];
    case H::ShareSite: return s.ShareSite;
    case H::None: break;
    }
    return none;
}

// Width units of a caption: a Chinese character counts two, a Latin one.
int captionUnits(const std::string& utf8)
{
    int units = 0;
    for (unsigned char c : utf8) {
        if (c < 0x80)
            units += 1;
        else if (c >= 0xC0)
            units += 2; // the lead byte of a multi-byte character
    }
    return units;
}

} // namespace

const std::vector<CatalogueEntry>& catalogueTable()
{
    static const std::vector<CatalogueEntry> table = buildCatalogue();
    return table;
}

const CatalogueEntry* findCatalogueEntry(std::string_view button)
{
    static const auto index = [] {
        std::unordered_map<std::string_view, const CatalogueEntry*> m;
        for (const CatalogueEntry& e : catalogueTable())
            m.emplace(e.button, &e);
        return m;
    }();
    const auto it = index.find(button);
    return it == index.end() ? nullptr : it->second;
}

std::string catalogueAddress(const CatalogueEntry& entry, const BuildSettings& settings)
{
    if (entry.host == H::None)
        return {};
    return joinHostAndPath(hostOf(entry.host, settings), entry.path);
}

std::string catalogueFileName(const CatalogueEntry& entry)
{
    const std::string_view path = entry.path;
    const auto query = path.find('?');
    if (query != std::string_view::npos) {
        const std::string_view q = path.substr(query + 1);
        constexpr std::string_view key = "filename=";
        if (q.substr(0, key.size()) == key)
            return std::string(q.substr(key.size()));
    }
    const std::string_view bare = path.substr(0, query);
    return std::string(bare.substr(bare.rfind('/') + 1));
}

CatalogueRect catalogueIconRect(const CatalogueEntry& e)
{
    if (e.page == 0) {
        static constexpr int left[] = {8, 165, 321, 482, 633, 788};
        static constexpr int top[] = {38, 200, 366};
        return {left[e.column], top[e.row], 128, 128};
    }
    if (e.page == 1) {
        static constexpr int left[] = {41, 188, 337, 487, 635, 780};
        static constexpr int top[] = {13, 142, 270, 400};
        return {left[e.column], top[e.row], 120, 120};
    }
    return {5 + 72 * e.column, e.row == 0 ? 10 : 92, 64, 64};
}

CatalogueRect catalogueCaptionRect(const CatalogueEntry& e)
{
    if (e.caption.empty())
        return {};
    const CatalogueRect icon = catalogueIconRect(e);
    if (e.page == 0) {
        // Long captions get a wider label; the label starts a little further
        // in for the common width so that it sits under the icon's middle.
        const int units = captionUnits(e.caption);
        const int width = units <= 8 ? 63 : units <= 10 ? 70 : 88;
        const int offset = width == 63 ? 33 : 31;
        return {icon.x + offset, icon.y + 124, width, 24};
    }
    return {icon.x + 1, icon.y + 60, 63, 24};
}

std::string catalogueButtonText(int page)
{
    return std::string(page == 1 ? 54 : 50, ' ');
}

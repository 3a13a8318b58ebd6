#pragma once

// The catalogue as the program's description lists it, page by page in
// reading order, written out by hand from that listing (not from the code):
// a changed button, caption, place or address in the code no longer matches.

#include <deque>
#include <string>
#include <vector>

// How an entry's address is pinned: the listing gives some addresses whole,
// some only their folder, host or saved name.
enum class Pin
{
    None,       // a placeholder: no action
    Path,       // exactly this path on the host
    Folder,     // a path beginning with this folder on the host
    SavedName,  // the image store's address, whose query "filename" is this
    ShareCode,  // a 12-character share code on the share site
    Video,      // opens the video window
    Reminder,   // shows a reminder
};

enum class Host
{
    None,
    Files,   // the software file server
    Images,  // the operating-system image store
    Second,  // the second file host
    QQ,
    Qidian,
    Weixin,
    Share,
};

struct ListedEntry
{
    int page;
    int row;
    int column;
    const char* button;
    const char* caption; // "" on page 1
    Pin pin;
    Host host;
    const char* value; // path, folder or saved name, as the pin says
};

namespace listing {

inline void placeholders(std::vector<ListedEntry>& out, int page, int row, int firstColumn,
                         int from, int to, const char* caption = "待添加")
{
    static std::deque<std::string> names; // keeps the generated names where they are
    for (int n = from, c = firstColumn; n <= to; ++n, ++c) {
        names.push_back("谷歌浏览器" + std::to_string(n));
        out.push_back({page, row, c, nullptr, caption, Pin::None, Host::None, nullptr});
        out.back().button = names.back().c_str();
    }
}

} // namespace listing

inline const std::vector<ListedEntry>& ListedCatalogue()
{
    static const std::vector<ListedEntry> entries = [] {
        std::vector<ListedEntry> e;
        using P = Pin;
        using H = Host;
        // Page 0: three rows of six, all downloads; three from the vendors.
        const char* cy = "/cy/";
        e.push_back({0, 0, 0, "谷歌浏览器64", "谷歌浏览器", P::Path, H::Files,
                     "/cy/【10】64位谷歌浏览器_无流氓_纯净珍藏版.exe"});
        e.push_back({0, 0, 1, "微信", "微信", P::Folder, H::Weixin, "/"});
        e.push_back({0, 0, 2, "QQ", "腾讯QQ", P::Path, H::QQ,
                     "/qqfile/qq/QQNT/Windows/QQ_9.9.16_241023_x64_01.exe"});
        e.push_back({0, 0, 3, "企点", "腾讯企点", P::Folder, H::Qidian, "/"});
        e.push_back({0, 0, 4, "Bandizip压缩", "Bandizip压缩", P::Folder, H::Files, cy});
        e.push_back({0, 0, 5, "搜狗输入法", "搜狗输入法", P::Folder, H::Files, cy});
        e.push_back({0, 1, 0, "迅雷", "迅雷", P::Folder, H::Files, cy});
        e.push_back({0, 1, 1, "暴风影音", "暴风影音", P::Folder, H::Files, cy});
        e.push_back({0, 1, 2, "爱奇艺", "爱奇艺", P::Folder, H::Files, cy});
        e.push_back({0, 1, 3, "腾旭视频", "腾讯视频", P::Folder, H::Files, cy});
        e.push_back({0, 1, 4, "百度云", "百度云盘", P::Folder, H::Files, cy});
        e.push_back({0, 1, 5, "剪辑软件", "剪辑软件", P::Folder, H::Files, cy});
        e.push_back({0, 2, 0, "酷我音乐", "酷我音乐", P::Folder, H::Files, cy});
        e.push_back({0, 2, 1, "cad看图", "CAD看图", P::Folder, H::Files, cy});
        e.push_back({0, 2, 2, "Flash", "Flash", P::Folder, H::Files, cy});
        e.push_back({0, 2, 3, "格式工厂", "格式工厂", P::Folder, H::Files, cy});
        e.push_back({0, 2, 4, "电脑录屏软件", "电脑录屏软件", P::Folder, H::Files, cy});
        e.push_back({0, 2, 5, "极速浏览器", "360极速浏览器", P::Folder, H::Files, cy});

        // Page 1: four rows of six, no captions; eleven downloads from the root.
        const char* adobe[][2] = {{"ps", "/PS 2023.zip"}, {"ai", "/AI 2023.zip"},
                                  {"pr", "/PR 2023.zip"}, {"ae", "/AE 2023.zip"},
                                  {"au", "/AU 2023.zip"}, {"me", "/ME 2023.zip"},
                                  {"LR", "/LR 12.0.zip"}, {"ID", "/ID 2023.zip"},
                                  {"CH", "/CH 2023.zip"}, {"IC", "/IC 2023.zip"},
                                  {"AN", "/AN 2023.zip"}};
        for (int i = 0; i < 11; ++i)
            e.push_back({1, i / 6, i % 6, adobe[i][0], "", P::Path, H::Files, adobe[i][1]});
        e.push_back({1, 1, 5, "me1", "", P::Reminder, H::None, nullptr});
        const char* rest[] = {"ps2", "ai2", "pr2", "ae2", "au2", "me2",
                              "ps3", "ai3", "pr3", "ae3", "au3", "me3"};
        for (int i = 0; i < 12; ++i)
            e.push_back({1, 2 + i / 6, i % 6, rest[i], "", P::None, H::None, nullptr});

        // Page 2: two rows of thirteen, downloads from "/wps/".
        const char* wps = "/wps/";
        const char* first[][2] = {{"zuz", "2019zuz"},         {"rara版", "rara版"},
                                  {"dovid", "dovid"},         {"divaz", "divaz"},
                                  {"考试专用版", "考试专用版"}, {"佛山市专版", "佛山市专版"},
                                  {"永久授权版", "永久授权版"}, {"繁体中文版", "繁体中文版"},
                                  {"专业精简版", "专业精简版"}};
        for (int i = 0; i < 9; ++i)
            e.push_back({2, 0, i, first[i][0], first[i][1], P::Folder, H::Files, wps});
        listing::placeholders(e, 2, 0, 9, 4, 6);
        listing::placeholders(e, 2, 0, 12, 14, 14);
        const char* offices[] = {"Office2003", "Office2007", "Office2010",
                                 "Office2013", "Office2016", "Office2019"};
        for (int i = 0; i < 6; ++i)
            e.push_back({2, 1, i, offices[i], offices[i], P::Folder, H::Files, wps});
        e.back() = {2, 1, 5, "Office2019", "Office2019", P::Path, H::Files,
                    "/wps/Microsoft Office 2019.zip"};
        listing::placeholders(e, 2, 1, 6, 79, 84);
        e.push_back({2, 1, 12, "破解工具KMS", "破解工具", P::Folder, H::Files, wps});

        // Pages 3 to 10: one row of thirteen placeholders each.
        const int ranges[][4] = {{124, 129, 15, 21}, {118, 123, 22, 28}, {112, 117, 29, 35},
                                 {106, 111, 36, 42}, {100, 105, 43, 49}, {94, 99, 50, 56},
                                 {88, 93, 57, 63}};
        for (int p = 3; p <= 9; ++p) {
            const int* r = ranges[p - 3];
            listing::placeholders(e, p, 0, 0, r[0], r[1]);
            listing::placeholders(e, p, 0, 6, r[2], r[3]);
        }
        listing::placeholders(e, 10, 0, 0, 1, 3);
        listing::placeholders(e, 10, 0, 3, 85, 87);
        listing::placeholders(e, 10, 0, 6, 65, 71);

        // Page 11: the operating systems, then seven placeholders.
        e.push_back({11, 0, 0, "Windows7", "Windows7", P::SavedName, H::Images,
                     "Pure_Windows7_X64_latest.esd"});
        e.push_back({11, 0, 1, "Windows8", "Windows8", P::Path, H::Second,
                     "/d/OS/Win8/Win8.1_Chinese(Simplified)_x64.iso"});
        e.push_back({11, 0, 2, "Windows10", "Windows10", P::SavedName, H::Images,
                     "Pure_Windows10_22h2_X64_2024.11.esd"});
        e.push_back({11, 0, 3, "Windows10t", "WIN10 ltsc", P::SavedName, H::Images,
                     "Pure_Windows10_ltsc2021_X64_2024.11.esd"});
        e.push_back({11, 0, 4, "Windows11", "Windows11", P::SavedName, H::Images,
                     "Pure_Windows11_X64_2024.11.esd"});
        e.push_back({11, 0, 5, "Windows11t", "WIN11 ltsc", P::SavedName, H::Images,
                     "Pure_Windows11_ltsc2024_X64_2024.11.esd"});
        listing::placeholders(e, 11, 0, 6, 7, 13);

        // Page 12: the video window, the share page, eleven placeholders.
        e.push_back({12, 0, 0, "vip视频解析", "解析视频", P::Video, H::None, nullptr});
        e.push_back({12, 0, 1, "微信放撤回多开", "3.9.x防撤", P::ShareCode, H::Share, nullptr});
        const char* windows[] = {"Windows43", "Windows10t10", "Windows44", "Windows11t10"};
        for (int i = 0; i < 4; ++i)
            e.push_back({12, 0, 2 + i, windows[i], "待添加", P::None, H::None, nullptr});
        listing::placeholders(e, 12, 0, 6, 72, 78);
        return e;
    }();
    return entries;
}

// The Windows adapters on a Windows API implementation (Wine): the timed
// box and its owner search on real windows, the profile file through the
// private-profile calls, background threads, the click sound, the shell's
// address check and the replacement script run for real.
//
//   tst_win_adapters.exe NEW-BUILD-EXE

#include "music/clicksound.h"
#include "system/background.h"
#include "system/codepage.h"
#include "system/filehide.h"
#include "system/profile.h"
#include "system/sound.h"
#include "system/win/winplatform.h"
#include "update/updatelogic.h"
#include "wintest.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string g_newBuild; // a program that notes its start in its working folder

const wchar_t* TestClass = L"KivoTestWindow";

LRESULT CALLBACK windowProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProcW(w, m, wp, lp);
}

HWND makeWindow(const wchar_t* title, bool visible, HWND parent = nullptr)
{
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = TestClass;
        return RegisterClassW(&wc) != 0;
    }();
    if (!registered)
        return nullptr;
    const DWORD style = parent ? WS_CHILD : WS_OVERLAPPEDWINDOW;
    HWND w = CreateWindowExW(0, TestClass, title, style, 10, 10, 200, 100, parent, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    if (w && visible)
        ShowWindow(w, SW_SHOWNORMAL);
    pumpWindowMessages();
    return w;
}

// Waits on another thread for the message box titled title, then presses
// button in it; reports the box's owner.
std::thread pressInBox(const std::string& title, int button, std::atomic<HWND>* ownerSeen = nullptr)
{
    return std::thread([title, button, ownerSeen] {
        for (int i = 0; i < 500; ++i) {
            if (HWND box = FindWindowA("#32770", title.c_str())) {
                if (ownerSeen)
                    *ownerSeen = GetWindow(box, GW_OWNER);
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                return;
            }
            Sleep(20);
        }
    });
}

fs::path scratchFolder(const char* name)
{
    const fs::path p = fs::temp_directory_path() / (std::string("kivo-wintest-") + name + "-"
                                                    + std::to_string(GetCurrentProcessId()));
    std::error_code ec;
    fs::remove_all(p, ec);
    fs::create_directories(p);
    return p;
}

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (done())
            return true;
        Sleep(50);
    }
    return done();
}

} // namespace

TEST(timedBoxClosesItselfWith31999)
{
    const auto start = std::chrono::steady_clock::now();
    const std::int32_t result = showTimedMessage("closes by itself", MB_OK,
                                                 std::string("kivo timed"), HWND(nullptr), 400);
    const auto took = std::chrono::steady_clock::now() - start;
    CHECK_EQ(result, TIMED_OUT);
    CHECK(took >= std::chrono::milliseconds(300));
    CHECK(took < std::chrono::seconds(5));
}

// Left out, the title is "友情提醒", in the system's code page as the "A" call
// needs it (read back through the same code page, 936).
TEST(timedBoxDefaultTitleReadsBackInChinese)
{
    std::atomic<bool> seen{false};
    std::string title;
    std::thread reader([&] {
        for (int i = 0; i < 500 && !seen; ++i) {
            HWND box = nullptr;
            while ((box = FindWindowExA(nullptr, box, "#32770", nullptr))) {
                DWORD pid = 0;
                GetWindowThreadProcessId(box, &pid);
                if (pid == GetCurrentProcessId()) {
                    title = readWindowTitle(box);
                    seen = true;
                    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                    break;
                }
            }
            Sleep(20);
        }
    });
    showTimedMessage("标题是什么", MB_OK, std::nullopt, HWND(nullptr), 20000);
    reader.join();
    CHECK(seen.load());
    CHECK_EQ(title, *utf8ToGbk(DEFAULT_TIMED_TITLE));
}

// The buttons read as the system writes them for its language: 确定 on a
// Chinese system, not the English default of the box's own resources.
TEST(timedBoxButtonsReadInTheSystemsLanguage)
{
    std::atomic<bool> seen{false};
    std::wstring ok, cancel;
    std::thread reader([&] {
        for (int i = 0; i < 500 && !seen; ++i) {
            if (HWND box = FindWindowA("#32770", "kivo language")) {
                wchar_t text[64] = {};
                GetWindowTextW(GetDlgItem(box, IDOK), text, 64);
                ok = text;
                GetWindowTextW(GetDlgItem(box, IDCANCEL), text, 64);
                cancel = text;
                seen = true;
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                break;
            }
            Sleep(20);
        }
    });
    showTimedMessage("语言", MB_OKCANCEL, std::string("kivo language"), HWND(nullptr), 20000);
    reader.join();
    CHECK(seen.load());
    CHECK(ok == L"确定");
    CHECK(cancel == L"取消");
}

// With no visible window of the process the box has no owner.
TEST(timedBoxWithoutAWindowHasNoOwner)
{
    CHECK(findProcessWindow(GetCurrentProcessId(), std::nullopt, std::nullopt, 200) == nullptr);
    std::atomic<HWND> owner{HWND(1)};
    std::thread presser = pressInBox("kivo no owner", IDOK, &owner);
    CHECK_EQ(showTimedMessage("alone", MB_OK, std::string("kivo no owner")), 0);
    presser.join();
    CHECK(owner.load() == nullptr);
}

TEST(timedBoxReportsTheButtonLessOne)
{
    struct Row
    {
        std::int32_t type;
        int button;
        std::int32_t result;
    };
    const Row rows[] = {{MB_OK, IDOK, 0}, {MB_OKCANCEL, IDCANCEL, 1}, {MB_YESNO, IDNO, 6},
                        {MB_YESNOCANCEL | MB_ICONINFORMATION, IDYES, 5}};
    for (const Row& r : rows) {
        std::thread presser = pressInBox("kivo buttons", r.button);
        const std::int32_t result =
            showTimedMessage("press", r.type, std::string("kivo buttons"), HWND(nullptr), 20000);
        presser.join();
        CHECK_EQ(result, r.result);
    }
}

TEST(ownerIsTheProcesssVisibleParentlessWindow)
{
    HWND hidden = makeWindow(L"Kivo 隐藏窗口", false);
    HWND main = makeWindow(L"Kivo 主窗口", true);
    REQUIRE(main && hidden);
    HWND child = makeWindow(L"Kivo 子窗口", true, main);
    REQUIRE(child);
    const DWORD self = GetCurrentProcessId();
    const std::string mainTitle = *utf8ToGbk("主窗口");

    CHECK_EQ(readWindowClass(main), std::string("KivoTestWindow"));
    CHECK_EQ(readWindowTitle(main), *utf8ToGbk("Kivo 主窗口"));
    CHECK_EQ(findProcessWindow(self, mainTitle, std::string("KivoTest")), main);
    CHECK_EQ(findProcessWindow(self, std::nullopt, std::string("KivoTestWindow")), main);
    // Filters are case-sensitive substrings; a child is never the owner.
    CHECK(findProcessWindow(self, std::nullopt, std::string("kivotest"), 300) == nullptr);
    CHECK(findProcessWindow(self, *utf8ToGbk("子窗口"), std::nullopt, 300) == nullptr);
    // A hidden window counts only when visibility is not asked for.
    CHECK(findProcessWindow(self, *utf8ToGbk("隐藏"), std::nullopt, 300) == nullptr);
    CHECK_EQ(findProcessWindow(self, *utf8ToGbk("隐藏"), std::nullopt, 300, false), hidden);
    // Another process's windows are never chosen.
    CHECK(findProcessWindow(self + 4, std::nullopt, std::string("KivoTest"), 300) == nullptr);

    // The box takes the found window as its owner.
    std::atomic<HWND> owner{nullptr};
    std::thread presser = pressInBox("kivo owner", IDOK, &owner);
    CHECK_EQ(showTimedMessage("owned", MB_OK, std::string("kivo owner")), 0);
    presser.join();
    CHECK_EQ(owner.load(), main);

    DestroyWindow(main);
    DestroyWindow(hidden);
    pumpWindowMessages();
}

TEST(untitledWindowHasEmptyTitle)
{
    HWND w = makeWindow(L"", true);
    REQUIRE(w);
    CHECK_EQ(readWindowTitle(w), std::string());
    DestroyWindow(w);
}

TEST(profileKeyThroughTheSystemCalls)
{
    const fs::path folder = scratchFolder("profile");
    const fs::path file = folder / "Music configuration.ini";
    const std::string path = file.string();
    CHECK(!readProfileString(path, "Music configuration", "configuration").has_value());

    writeFile(file, "[Other]\r\nx=5\r\n");
    CHECK(writeProfileString(path, "Music configuration", "configuration", "1"));
    setFileHidden(path);
    CHECK_EQ(readProfileString(path, "music CONFIGURATION", "Configuration"),
             std::optional<std::string>("1"));
    const DWORD attributes = GetFileAttributesA(path.c_str());
    CHECK(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN));
    // A hidden file is written again; other sections stay.
    CHECK(writeProfileString(path, "Music configuration", "configuration", "2"));
    CHECK_EQ(readProfileString(path, "Music configuration", "configuration"),
             std::optional<std::string>("2"));
    CHECK_EQ(readProfileString(path, "Other", "x"), std::optional<std::string>("5"));
    CHECK(!readProfileString(path, "Music configuration", "volume").has_value());
    CHECK(readFile(file).rfind("[Other]\r\nx=5\r\n", 0) == 0);
    CHECK(!readProfileString(folder.string(), "Other", "x").has_value()); // a folder
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(folder);
}

TEST(backgroundRoutineRunsOnItsOwnThread)
{
    const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE ran = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> thread{0};
    runInBackground([&] {
        WaitForSingleObject(release, 10000); // returns at once: the caller goes on
        thread = GetCurrentThreadId();
        SetEvent(ran);
    });
    SetEvent(release);
    CHECK_EQ(WaitForSingleObject(ran, 10000), DWORD(WAIT_OBJECT_0));
    CHECK(thread != 0 && thread != GetCurrentThreadId());
    CloseHandle(release);
    CloseHandle(ran);
}

TEST(clickSoundPlaysWithoutHolding)
{
    SystemSoundPlayer player;
    const auto start = std::chrono::steady_clock::now();
    player.playOnce(clickSound());
    player.playOnce(clickSound()); // a second press replaces the first
    CHECK(std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300));
    // The image is one the system's player takes (played to the end here).
    const std::vector<std::uint8_t> wav = clickSound();
    const BOOL played = PlaySoundA(reinterpret_cast<LPCSTR>(wav.data()), nullptr,
                                   SND_MEMORY | SND_SYNC | SND_NODEFAULT);
    const std::vector<std::uint8_t> junk(64, 0x55);
    const BOOL refused = PlaySoundA(reinterpret_cast<LPCSTR>(junk.data()), nullptr,
                                    SND_MEMORY | SND_SYNC | SND_NODEFAULT);
    if (waveOutGetNumDevs() > 0) {
        CHECK(played);
        CHECK(!refused);
    } else {
        std::printf("  (no sound device: the sound itself is not checked)\n");
    }
}

TEST(shellOpensOnlyWebAddresses)
{
    for (const char* address : {"file:///C:/windows/notepad.exe", "C:\\windows\\notepad.exe",
                                "notepad", "ftp://127.0.0.1/x", "http://", ""})
        CHECK(!openAddressWithShell(address));
}

TEST(replacementScriptRunsHiddenAndReplacesTheProgram)
{
    REQUIRE(!g_newBuild.empty());
    const fs::path folder = scratchFolder("update");
    const std::string oldName = "kivo-old.exe";
    fs::copy_file(g_newBuild, folder / oldName);
    fs::copy_file(g_newBuild, folder / "ZADUZI5.exe.tmp");
    // An odd process id is never a Windows process's: nothing to wait for.
    const auto script = replacementScriptText(oldName, 4000001);
    REQUIRE(script.has_value());
    writeFile(folder / "5update.bat", *script);

    const std::u8string scriptPath = (folder / "5update.bat").u8string();
    CHECK(runScriptHidden(std::string(scriptPath.begin(), scriptPath.end())));
    const fs::path updated = folder / fs::path(u8"已更新_kivo-old.exe");
    const bool done = waitFor(
        [&] {
            return fs::exists(updated) && !fs::exists(folder / "5update.bat")
                   && fs::exists(folder / "started.txt");
        },
        30000);
    CHECK(done);
    CHECK(!fs::exists(folder / oldName));
    CHECK(!fs::exists(folder / "ZADUZI5.exe.tmp"));
    CHECK(fs::exists(updated));
    CHECK(!fs::exists(folder / "5update.bat"));
    CHECK_EQ(readFile(folder / "started.txt"), std::string("started"));
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Writes the script into the folder and runs it as the program does; true
// once it has deleted itself and the new build has started.
bool runReplacementScript(const fs::path& folder, const std::string& script)
{
    writeFile(folder / "5update.bat", script);
    const std::u8string scriptPath = (folder / "5update.bat").u8string();
    return runScriptHidden(std::string(scriptPath.begin(), scriptPath.end()))
           && waitFor(
               [&] {
                   return !fs::exists(folder / "5update.bat")
                          && fs::exists(folder / "started.txt");
               },
               30000);
}

// cmd reads a batch file in the console's code page, which is the system's
// OEM one: 936 on a Chinese Windows, 437 on an American one. A script in any
// other code page names other files there. So the script either replaces the
// program under exactly the names it means, or is not written at all.
TEST(replacementScriptIsReadAsWritten)
{
    REQUIRE(!g_newBuild.empty());
    const fs::path folder = scratchFolder("update-codepage");
    const std::u8string oldName = u8"启动器.exe";
    fs::copy_file(g_newBuild, folder / fs::path(oldName));
    fs::copy_file(g_newBuild, folder / "ZADUZI5.exe.tmp");
    const auto script = replacementScriptText(std::string(oldName.begin(), oldName.end()), 4000001);
    if (!script) {
        std::printf(
            "  (code page %u cannot hold the names: no script, the program kept)\n", GetOEMCP());
        CHECK(GetOEMCP() != 936);
        std::error_code ec;
        fs::remove_all(folder, ec);
        return;
    }
    CHECK(runReplacementScript(folder, *script));
    std::vector<std::u8string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    const std::vector<std::u8string> expected { u8"started.txt", u8"已更新_启动器.exe" };
    CHECK(names == expected);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// A portable copy's folder holds whatever the user saved there: a stale
// build under the new build's name, and batch files named like the system's
// programs. The script moves the checked build over the stale one, starts
// only that, and runs none of the planted files.
TEST(replacementScriptStartsOnlyTheBuildItMoved)
{
    REQUIRE(!g_newBuild.empty());
    const fs::path folder = scratchFolder("update-planted");
    const std::string oldName = "kivo-old.exe";
    fs::copy_file(g_newBuild, folder / oldName);
    fs::copy_file(g_newBuild, folder / "ZADUZI5.exe.tmp");
    const std::string build = readFile(folder / "ZADUZI5.exe.tmp");
    const fs::path updated = folder / fs::path(u8"已更新_kivo-old.exe");
    writeFile(updated, "stale: not the checked build");
    for (const char* planted : {"tasklist.bat", "find.bat", "ping.bat", "Taskkill.bat",
                                "tasklist.cmd", "ping.cmd"})
        writeFile(folder / planted,
                  std::string("@echo ") + planted + ">>planted-ran.txt\r\n");
    const auto script = replacementScriptText(oldName, 4000001);
    REQUIRE(script.has_value());
    CHECK(runReplacementScript(folder, *script));
    CHECK(readFile(updated) == build); // the checked build, not the stale file
    CHECK(!fs::exists(folder / "ZADUZI5.exe.tmp"));
    CHECK(!fs::exists(folder / oldName));
    CHECK_EQ(readFile(folder / "started.txt"), std::string("started"));
    CHECK(!fs::exists(folder / "planted-ran.txt"));
    std::error_code ec;
    fs::remove_all(folder, ec);
}

int main(int argc, char* argv[])
{
    if (argc > 1)
        g_newBuild = argv[1];
    return wintest::runAll(argc > 2 ? argv[2] : "");
}

// Reads a top-level window's texts as an accessibility tool would: the
// window named by its title, then every window inside it, one line each,
// and each item of its combo boxes (a file dialogue's type list). UTF-8 on
// standard output; exit code 1 when no such window is found.
//   win_windowtexts TITLE

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& w)
{
    if (w.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring textOf(HWND w)
{
    // WM_GETTEXT, not GetWindowText: it reads other processes' controls too.
    const LRESULT n = SendMessageW(w, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(size_t(n) + 1, L'\0');
    SendMessageW(w, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    return text;
}

BOOL CALLBACK printChild(HWND w, LPARAM)
{
    wchar_t className[64] = {};
    GetClassNameW(w, className, 64);
    std::printf("%s: %s\n", utf8(className).c_str(), utf8(textOf(w)).c_str());
    if (_wcsicmp(className, L"ComboBox") == 0) {
        const LRESULT count = SendMessageW(w, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT n = SendMessageW(w, CB_GETLBTEXTLEN, WPARAM(i), 0);
            if (n < 0)
                continue;
            std::wstring item(size_t(n) + 1, L'\0');
            SendMessageW(w, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item.data()));
            item.resize(wcslen(item.c_str()));
            std::printf("  item: %s\n", utf8(item).c_str());
        }
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: win_windowtexts TITLE\n");
        return 2;
    }
    const HWND window = FindWindowW(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "win_windowtexts: no window of that title\n");
        return 1;
    }
    std::printf("window: %s\n", utf8(textOf(window)).c_str());
    EnumChildWindows(window, printChild, 0);
    return 0;
}

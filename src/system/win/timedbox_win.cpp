#include "system/win/winplatform.h"

#include <algorithm>
#include <vector>

namespace {

// The value MessageBoxTimeoutA returns when the time-out ended the box.
constexpr int BoxTimedOut = 32000;

// One box being shown on this thread, for the time-out backstop: some
// implementations of MessageBoxTimeoutA ignore the time-out (Wine's does),
// so our own thread timer ends the box the same way when it is due.
struct PendingBox
{
    UINT_PTR timer = 0;
    HWND box = nullptr;
};

thread_local std::vector<PendingBox*> t_pending; // innermost last (boxes may nest)

LRESULT CALLBACK noteBox(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && !t_pending.empty() && !t_pending.back()->box) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        char name[16] = {};
        GetClassNameA(window, name, sizeof name);
        if (std::string(name) == "#32770")
            t_pending.back()->box = window;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK boxDue(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    for (PendingBox* p : t_pending) {
        if (p->timer == timer && p->box)
            EndDialog(p->box, BoxTimedOut);
    }
}

// Exported by user32 but not declared by the SDK headers.
using MessageBoxTimeoutFn = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT, WORD, DWORD);

MessageBoxTimeoutFn messageBoxTimeout()
{
    static const auto fn = reinterpret_cast<MessageBoxTimeoutFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "MessageBoxTimeoutA")));
    return fn;
}

} // namespace

void pumpWindowMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::string readWindowClass(HWND window)
{
    char buffer[261] = {};
    GetClassNameA(window, buffer, 260);
    return std::string(buffer);
}

std::string readWindowTitle(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    std::vector<wchar_t> buffer(std::size_t(length) + 1, L'\0');
    GetWindowTextW(window, buffer.data(), length + 1);
    const std::wstring title(buffer.data());
    if (title.empty())
        return {};
    const std::string bytes = wideToCodePage(title, 936);
    return bytes.substr(0, bytes.find('\0'));
}

HWND findProcessWindow(DWORD processId, const std::optional<std::string>& titleFilter,
                       const std::optional<std::string>& classFilter,
                       std::optional<std::int32_t> timeLimitMs, bool visibleOnly, WindowPump pump)
{
    const double limit = windowSearchLimitMs(timeLimitMs);
    const DWORD start = GetTickCount();
    HWND window = nullptr;
    // Unsigned difference: right across the tick counter's wrap after 49 days.
    while (double(GetTickCount() - start) < limit) {
        window = FindWindowExA(nullptr, window, nullptr, nullptr);
        if (!window)
            return nullptr;
        const bool visible = IsWindowVisible(window) != FALSE;
        if (visibleOnly && !visible)
            continue;
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && !GetParent(window)) {
            const WindowFacts facts{visible, std::int64_t(owner), false, readWindowClass(window),
                                    readWindowTitle(window)};
            if (windowFilterMatches(facts, processId, titleFilter, classFilter, visibleOnly))
                return window;
        }
        if (pump)
            pump();
    }
    return nullptr;
}

std::int32_t showTimedMessage(const std::string& text, std::optional<std::int32_t> type,
                              const std::optional<std::string>& title, std::optional<HWND> owner,
                              std::optional<std::int32_t> timeoutMs)
{
    const HWND parent = owner ? *owner
                              : findProcessWindow(GetCurrentProcessId(), std::nullopt,
                                                  std::nullopt, OWNER_SEARCH_LIMIT_MS);
    // Texts come as UTF-8 (the default title too); the "A" call reads the
    // system's code page (936 on the target systems).
    const std::string caption = utf8ToAnsi(title.value_or(DEFAULT_TIMED_TITLE));
    const std::string body = utf8ToAnsi(text);
    const UINT style = UINT(type.value_or(DEFAULT_TIMED_TYPE));
    const DWORD timeout = DWORD(timeoutMs.value_or(DEFAULT_TIMED_TIMEOUT_MS));

    PendingBox pending;
    t_pending.push_back(&pending);
    const HHOOK hook = SetWindowsHookExA(WH_CBT, &noteBox, nullptr, GetCurrentThreadId());
    pending.timer = SetTimer(nullptr, 0, timeout, &boxDue);
    int result = 0;
    if (const auto fn = messageBoxTimeout())
        result = fn(parent, body.c_str(), caption.c_str(), style, 0, timeout);
    else
        result = MessageBoxA(parent, body.c_str(), caption.c_str(), style);
    KillTimer(nullptr, pending.timer);
    if (hook)
        UnhookWindowsHookEx(hook);
    t_pending.erase(std::find(t_pending.begin(), t_pending.end(), &pending));
    return result - 1;
}

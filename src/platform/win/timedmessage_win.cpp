/*
 * Shows message boxes that close by themselves and finds a process's top-level windows. A message
 * given no owner first searches for a visible or hidden window of this process, as the search's
 * defaults decide. The search steps through the top-level windows, gathers the facts of each one
 * the process owns and leaves the verdict to WindowFilterMatches.
 */
#include "winplatform.h"

#include <vector>

namespace {

// Exported by user32 but not declared by the SDK headers.
using MessageBoxTimeoutFn = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT, WORD, DWORD);

MessageBoxTimeoutFn messageBoxTimeout()
{
    // Looked up once, at the first call; null when user32 has no such export, so callers must
    // check.
    static const auto fn = reinterpret_cast<MessageBoxTimeoutFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "MessageBoxTimeoutA")));
    return fn;
}

} // namespace

void PumpWindowMessages()
{
    MSG msg;
    // The null window takes in messages for all windows of the calling thread, and no other
    // thread's.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::string ReadWindowClass(HWND window)
{
    // Zeroed, so a failed call gives an empty string.
    char buffer[261] = {};
    GetClassNameA(window, buffer, 260);
    return std::string(buffer);
}

std::string ReadWindowTitle(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    std::vector<wchar_t> buffer(std::size_t(length) + 1, L'\0');
    GetWindowTextW(window, buffer.data(), length + 1);
    const std::wstring title(buffer.data());
    if (title.empty())
        return {};
    // The result is in code page 936, not UTF-8, and ends before the first null byte.
    const std::string bytes = WideToCodePage(title, 936);
    return bytes.substr(0, bytes.find('\0'));
}

HWND FindProcessWindow(DWORD processId, const std::optional<std::string>& titleFilter,
                       const std::optional<std::string>& classFilter,
                       std::optional<std::int32_t> timeLimitMs, bool visibleOnly, WindowPump pump)
{
    const double limit = WindowSearchLimitMs(timeLimitMs);
    const DWORD start = GetTickCount();
    HWND window = nullptr;
    // Unsigned difference: right across the tick counter's wrap after 49 days.
    while (double(GetTickCount() - start) < limit) {
        // The last window found is where the next step starts; null means that the list has ended.
        window = FindWindowExA(nullptr, window, nullptr, nullptr);
        if (!window)
            return nullptr;
        const bool visible = IsWindowVisible(window) != FALSE;
        if (visibleOnly && !visible)
            continue;
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        // For an owned popup GetParent returns the owner, so dialogs belonging to another window
        // are passed over.
        if (owner == processId && !GetParent(window)) {
            const WindowFacts facts{visible, std::int64_t(owner), false, ReadWindowClass(window),
                                    ReadWindowTitle(window)};
            if (WindowFilterMatches(facts, processId, titleFilter, classFilter, visibleOnly))
                return window;
        }
        if (pump)
            pump();
    }
    return nullptr;
}

std::int32_t ShowTimedMessage(const std::string& text, std::optional<std::int32_t> type,
                              const std::optional<std::string>& title, std::optional<HWND> owner,
                              std::optional<std::int32_t> timeoutMs)
{
    // Only a missing owner starts the search; an owner given as null is used as it is.
    const HWND parent = owner ? *owner
                              : FindProcessWindow(GetCurrentProcessId(), std::nullopt,
                                                  std::nullopt, OWNER_SEARCH_LIMIT_MS);
    const std::string caption = title.value_or(DEFAULT_TIMED_TITLE);
    const UINT style = UINT(type.value_or(DEFAULT_TIMED_TYPE));
    const DWORD timeout = DWORD(timeoutMs.value_or(DEFAULT_TIMED_TIMEOUT_MS));
    // Button numbers are returned from zero: OK, 1 to Windows, becomes 0, Cancel becomes 1, and a
    // failed call, 0, becomes -1.
    if (const auto fn = messageBoxTimeout())
        return fn(parent, text.c_str(), caption.c_str(), style, 0, timeout) - 1;
    // A system without the call: an ordinary box, which cannot time out.
    return MessageBoxA(parent, text.c_str(), caption.c_str(), style) - 1;
}

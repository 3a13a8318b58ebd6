#pragma once

// The timed message box's defaults and its owner-search rule, without any
// window system: the Qt and the Windows message boxes share them.

#include <cstdint>
#include <optional>
#include <string>

inline constexpr const char* DEFAULT_TIMED_TITLE = "友情提醒";
inline constexpr std::int32_t DEFAULT_TIMED_TIMEOUT_MS = 5000;
inline constexpr std::int32_t DEFAULT_TIMED_TYPE = 0;
inline constexpr std::int32_t OWNER_SEARCH_LIMIT_MS = 1000;
inline constexpr std::int32_t DEFAULT_FIND_LIMIT_MS = 31536000;
inline constexpr std::int32_t TIMED_OUT = 31999;

// Message-box types: the platform's style bits.
inline constexpr std::int32_t MB_OK = 0;
inline constexpr std::int32_t MB_OKCANCEL = 1;
inline constexpr std::int32_t MB_ABORTRETRYIGNORE = 2;
inline constexpr std::int32_t MB_YESNOCANCEL = 3;
inline constexpr std::int32_t MB_YESNO = 4;
inline constexpr std::int32_t MB_RETRYCANCEL = 5;
inline constexpr std::int32_t MB_ICONINFORMATION = 64;

// What the owner search learns of one top-level window.
struct WindowFacts
{
    bool visible = false;
    std::int64_t processId = 0;
    bool hasParent = false;
    std::string className; // what readWindowClass gives
    std::string title;     // what readWindowTitle gives (GBK)
};

// Whether the window is the one the search looks for: of the process,
// without a parent, and (when given) with the class and title filters
// contained, case-sensitively, in its class name and title.
bool windowFilterMatches(const WindowFacts& window, std::int64_t processId,
                         const std::optional<std::string>& titleFilter,
                         const std::optional<std::string>& classFilter, bool visibleOnly);

// The search's time limit in ms: left out or negative is a year.
double windowSearchLimitMs(std::optional<std::int32_t> timeLimitMs);

#pragma once

// The Windows implementations of the platform layer that need no Qt: the
// timed message box and its owner search, opening an address with the
// shell, and running the update's replacement script. Texts passed to the
// "A" calls are bytes in the system's ANSI code page (GBK on the target
// systems).

#include "system/timedbox.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Handles every pending message of the calling thread's windows.
void pumpWindowMessages();
using WindowPump = void (*)();

// The class name of a window, at most 260 characters.
std::string readWindowClass(HWND window);
// The title of a window in code page 936, up to its first zero byte; empty
// for an untitled window.
std::string readWindowTitle(HWND window);
// UTF-16 text in a code page (the system's ANSI code page when left out).
std::string wideToCodePage(const std::wstring& text, std::optional<UINT> codePage = {});
// UTF-8 text in the system's ANSI code page, for the "A" calls; characters
// the code page lacks become "?".
std::string utf8ToAnsi(std::string_view utf8);
// Text in a code page as UTF-16; nullopt when it is not valid there.
std::optional<std::wstring> codePageToWide(std::string_view text, UINT codePage);

// UTF-8 in the code page cmd reads a batch file in: the console's, which a
// hidden cmd takes from the system's OEM code page. nullopt for text that
// code page cannot hold.
std::optional<std::string> utf8ToConsoleCodePage(std::string_view utf8);

// The first top-level window, front to back in the Z order, that belongs to
// the process, has no parent and passes the filters; null when none does
// within the time limit (left out or negative: a year). pump runs after
// each window examined.
HWND findProcessWindow(DWORD processId, const std::optional<std::string>& titleFilter = {},
                       const std::optional<std::string>& classFilter = {},
                       std::optional<std::int32_t> timeLimitMs = {}, bool visibleOnly = true,
                       WindowPump pump = &pumpWindowMessages);

// A message box that closes itself after the time-out. Text and title are UTF-8. A left-out owner is
// looked for among the process's windows (for up to a second); left-out
// title, type and time-out take their defaults. Returns the button's number
// less one (0 OK, 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No) or
// 31999 on time-out.
std::int32_t showTimedMessage(const std::string& text, std::optional<std::int32_t> type = {},
                              const std::optional<std::string>& title = {},
                              std::optional<HWND> owner = {},
                              std::optional<std::int32_t> timeoutMs = {});

// Opens an http or https address (UTF-8) with the shell's "open" verb, in
// the default browser. Anything else is refused (false): the shell would
// run a program or open a local file.
bool openAddressWithShell(const std::string& utf8Address);

// Runs a batch file (path in UTF-8) with the system's cmd, without a window,
// in its own folder, without waiting for it. The file's name must be plain
// (letters, digits, ".", "_", "-"); its folder may hold anything.
bool runScriptHidden(const std::string& utf8Path);

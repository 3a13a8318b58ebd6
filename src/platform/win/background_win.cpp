#include "net/background.h"

#include <windows.h>

#include <memory>

void RunInBackground(std::function<void()> routine)
{
    auto* owned = new std::function<void()>(std::move(routine));
    const HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID parameter) -> DWORD {
            std::unique_ptr<std::function<void()>> r(static_cast<std::function<void()>*>(parameter));
            (*r)();
            return 0;
        },
        owned, 0, nullptr);
    if (!thread) {
        delete owned; // no thread: the routine is not run
        return;
    }
    CloseHandle(thread); // the handle is not kept
}

#include "system/background.h"

#include <windows.h>

#include <memory>

namespace {

DWORD WINAPI runRoutine(LPVOID parameter)
{
    const std::unique_ptr<std::function<void()>> routine(
        static_cast<std::function<void()>*>(parameter));
    (*routine)();
    return 0;
}

} // namespace

void runInBackground(std::function<void()> routine)
{
    auto* owned = new std::function<void()>(std::move(routine));
    // The default stack size; the handle is not kept.
    const HANDLE thread = CreateThread(nullptr, 0, &runRoutine, owned, 0, nullptr);
    if (!thread) {
        delete owned; // no thread: the routine is not run
        return;
    }
    CloseHandle(thread);
}

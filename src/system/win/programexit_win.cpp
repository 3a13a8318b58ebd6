#include "system/programexit.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

void ProgramExit::terminateProcess(int code)
{
    std::fflush(nullptr);
    // At once, as on Linux: _Exit on Windows still runs every library's
    // detach, and the web control's may hold the ended program (and its
    // file, which the update's script waits to delete) for many seconds.
    TerminateProcess(GetCurrentProcess(), UINT(code));
    std::_Exit(code);
}

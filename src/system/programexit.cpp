#include "programexit.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstdio>
#include <cstdlib>

ProgramExit::ProgramExit(Terminator terminate)
    : m_terminate(terminate)
{
}

void ProgramExit::registerRoutine(std::function<void()> routine)
{
    std::lock_guard lock(m_mutex);
    m_routines.push_back(std::move(routine));
}

void ProgramExit::runRoutines()
{
    // A second caller, on any thread, waits until the first has finished the
    // clean-up, so that nobody ends the process half-way through it.
    m_started = true;
    std::call_once(m_once, [this] {
        std::vector<std::function<void()>> routines;
        {
            std::lock_guard lock(m_mutex);
            routines.swap(m_routines);
        }
        for (auto& r : routines)
            r();
    });
}

void ProgramExit::endProgram()
{
    runRoutines();
    m_terminate(0);
}

void ProgramExit::terminateProcess(int code)
{
    std::fflush(nullptr);
#if defined(_WIN32)
    // At once, as on POSIX: _Exit on Windows still runs every library's
    // detach, and the web control's may hold the ended program (and its
    // file, which the update's script waits to delete) for many seconds.
    TerminateProcess(GetCurrentProcess(), UINT(code));
#endif
    std::_Exit(code);
}

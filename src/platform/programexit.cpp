/*
 * Collects routines and runs them once, in the order registered, before ending the process through
 * the given terminator.
 */
#include "programexit.h"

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
    std::vector<std::function<void()>> routines;
    {
        std::lock_guard lock(m_mutex);
        if (m_ran)
            return;
        m_ran = true;
        routines.swap(m_routines);
    }
    // Called outside the lock, so a routine may itself use this object's methods.
    for (auto& r : routines)
        r();
}

void ProgramExit::endProgram()
{
    runRoutines();
    m_terminate(0);
}

void ProgramExit::terminateProcess(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

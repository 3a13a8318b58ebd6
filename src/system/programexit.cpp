#include "programexit.h"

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

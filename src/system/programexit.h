#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// The exit-routine list and the end-the-program command. The routines run
// exactly once however the program ends: through endProgram (from any
// thread) or when the message loop returns.
class ProgramExit final
{
public:
    using Terminator = void (*)(int);

    // The terminator ends the process; tests pass one that only records.
    explicit ProgramExit(Terminator terminate = &ProgramExit::terminateProcess);
    ProgramExit(const ProgramExit&) = delete;
    ProgramExit& operator=(const ProgramExit&) = delete;

    void registerRoutine(std::function<void()> routine);

    // Runs the registered routines, in order, the first time it is called.
    void runRoutines();

    // Runs the routines, then ends the process at once with exit code 0.
    // Static destructors and other threads are not waited for, so a call
    // from a worker thread cannot race the rest of the program's teardown.
    void endProgram();

    static void terminateProcess(int code);

    // Whether the program has begun to end (the routines run or have run).
    bool hasStarted() const { return m_started; }

private:
    Terminator m_terminate;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_routines;
    std::once_flag m_once;
    std::atomic<bool> m_started{false};
};

#pragma once

#include <chrono>

// Ends every process below this one (the browser engine's helpers) and
// waits up to grace for them to go, then kills what is left. The program
// ends through a plain process exit that skips the engine's own shutdown,
// and its helpers would otherwise live on without it. Programs started
// detached (the update's script, the new build) are no longer below us and
// are left alone.
void endChildProcesses(std::chrono::milliseconds grace);

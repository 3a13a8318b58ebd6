#include "system/childprocesses.h"

void endChildProcesses(std::chrono::milliseconds)
{
    // The system's web control runs inside our process, so nothing of ours
    // runs below it; and the update's script, a child here, must outlive us.
}

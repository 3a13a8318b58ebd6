/*
 * Each call queries the process's memory counters anew and divides bytes down to whole KiB.
 */
#include "residentmemory.h"

#include <windows.h>
#include <psapi.h>

namespace {

bool counters(PROCESS_MEMORY_COUNTERS& c)
{
    // The structure's size is filled in before the call, as the API requires.
    c.cb = sizeof(c);
    return GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof(c)) != 0;
}

} // namespace

long residentKiB()
{
    PROCESS_MEMORY_COUNTERS c;
    return counters(c) ? long(c.WorkingSetSize / 1024) : -1;
}

long peakResidentKiB()
{
    PROCESS_MEMORY_COUNTERS c;
    return counters(c) ? long(c.PeakWorkingSetSize / 1024) : -1;
}

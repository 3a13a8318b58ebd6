/*
 * Flushes stdio first, since _Exit skips that along with atexit routines and static destructors.
 */
#include "system/programexit.h"

#include <cstdio>
#include <cstdlib>

void ProgramExit::terminateProcess(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

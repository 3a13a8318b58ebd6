/*
 * Runs the routine on a detached std::thread; an exception that escapes it ends the program.
 */
#include "system/background.h"

#include <thread>

void runInBackground(std::function<void()> routine)
{
    std::thread(std::move(routine)).detach();
}

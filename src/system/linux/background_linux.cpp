#include "system/background.h"

#include <thread>

void RunInBackground(std::function<void()> routine)
{
    std::thread(std::move(routine)).detach();
}

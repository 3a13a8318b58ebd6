#pragma once

#include <functional>

// Starts routine on a new thread and returns at once. Nothing joins the
// thread: the routine must finish, or end the process, on its own.
void runInBackground(std::function<void()> routine);

#pragma once

// Waits ms milliseconds while the program's window events go on being
// processed, so that other handlers can run meanwhile. A handler that waits
// must check afterwards that its window still exists.
void waitWithEvents(int ms);

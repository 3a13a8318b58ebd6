#pragma once

// Processes the pending window events when called on the user-interface
// thread, so that a long blocking call there keeps the windows painting;
// does nothing on any other thread.
void ProcessPendingWindowEvents();

// Waits ms milliseconds while the program's window events go on being
// processed, so that other handlers can run meanwhile. A handler that waits
// must check afterwards that its window still exists.
void WaitWithEvents(int ms);

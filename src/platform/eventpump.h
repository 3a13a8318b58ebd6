#pragma once

// Processes the pending window events when called on the user-interface
// thread, so that a long blocking call there keeps the windows painting;
// does nothing on any other thread.
void ProcessPendingWindowEvents();

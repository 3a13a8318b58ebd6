#pragma once

#include <functional>

class QObject;

// Runs onRequest on the user-interface thread when the system asks the
// program to end (a plain kill, the session's end, the update's script
// ending the old program), so that such an end goes through the same exit
// routines as the program's own. Once set, those signals no longer end the
// process by themselves. Nothing to do on Windows.
void handleTerminationRequests(QObject* context, std::function<void()> onRequest);

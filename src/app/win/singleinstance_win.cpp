#include "app/singleinstance.h"

#include <windows.h>

using namespace Qt::StringLiterals;

QString SingleInstance::socketPath()
{
    // A named pipe of this user's.
    return u"kivo-launcher-"_s + qEnvironmentVariable("USERNAME");
}

void SingleInstance::markRunning()
{
    // Held until the process ends, when the system closes it; never owned,
    // only its existence counts.
    static const HANDLE mark = CreateMutexW(nullptr, FALSE, L"Local\\KivoLauncherRunning");
    (void)mark;
}

// The engine's environment on Windows: the system's web control runs inside
// our process and needs neither Chromium's switches nor a shared GL context
// (Qt for Windows is built without OpenGL).

#include "web/engineenvironment.h"

void prepareBrowserEngineEnvironment() {}

void finishBrowserEngineEnvironment() {}

void dropEngineGraphicsNotice() {}

void prepareSharedGraphicsContext() {}

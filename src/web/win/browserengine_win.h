#pragma once

#include "web/browserengine.h"

// The browser engine on Windows: the system's own web control, which every
// Windows has, so there is no module to load. Its views are hidden widgets
// whose native window holds the control; the control is made on a view's
// creation, on the user-interface thread.
BrowserEngine* systemWebBrowserEngine();

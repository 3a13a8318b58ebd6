#include "web/browserbox.h"

#include "web/win/browserengine_win.h"

BrowserEngine* BrowserEngineLoader::loadSystemEngine()
{
    // The system's web control, which every Windows has: no module to load.
    return systemWebBrowserEngine();
}

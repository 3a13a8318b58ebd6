#pragma once

// Process-wide preparations that must happen before the application object
// exists: the browser engine's needs, and fonts for the Windows font names
// our windows use.
void prepareBrowserEngineEnvironment();

// "微软雅黑", "宋体" and "新宋体" resolve to an installed CJK font.
void installFontSubstitutions();

#pragma once

// Process-wide preparations for the browser engine that must happen before
// the application object exists; finishBrowserEngineEnvironment() right
// after it is made.
void prepareBrowserEngineEnvironment();
void finishBrowserEngineEnvironment();

// Whether the user asked to see the engine's logging (--verbose, or the
// environment variable KIVO_VERBOSE set).
bool wantsVerboseLogging(int argc, char** argv);
// A normal run is quiet: the engine's start-up report and Chromium's
// error log stay off standard error. Call before the application object.
void quietenBrowserEngine();
// The engine's notice that the display offers it no GL stays off standard
// error where the program itself turned GL off (quietenBrowserEngine()
// calls it).
void dropEngineGraphicsNotice();

// The GL context the browser engine shares with the application. Made when
// the engine is first loaded rather than at start-up; on an X display it is
// never created (the engine then draws nothing with GL, and needs nothing).
void prepareSharedGraphicsContext();

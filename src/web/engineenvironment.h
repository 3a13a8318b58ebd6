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

// The GL context the browser engine shares with the application. Made when
// the engine is first loaded rather than at start-up; on an X display it is
// never created (the engine then draws nothing with GL, and needs nothing).
void prepareSharedGraphicsContext();

// "微软雅黑", "宋体" and "新宋体" resolve to an installed CJK font.
void installFontSubstitutions();

class QLocale;

// Qt's own texts (dialogue buttons, the save dialogue) in the language of
// locale, from Qt's translations; false when there are none for it.
bool installQtTranslations(const QLocale& locale);

class QString;

// Whether this user may make files in folder. On Windows the folder's
// access rules decide, which Qt does not read: a file is made there and
// removed again.
bool folderAcceptsNewFiles(const QString& folder);

#pragma once

class QString;

// Whether this user may make files in folder. On Windows the folder's
// access rules decide, which Qt does not read: a file is made there and
// removed again.
bool folderAcceptsNewFiles(const QString& folder);

// The folder where this user's settings of the program live: the
// configuration folder on Linux, %APPDATA% on Windows.
QString userSettingsFolder();

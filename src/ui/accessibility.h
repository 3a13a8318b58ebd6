#pragma once

// What a screen reader reads of our own control kinds, through Qt's
// accessibility (AT-SPI on Linux, UI Automation on Windows): roles, names,
// states and the default action, without changing anything drawn.

#include <QString>

// Installed once, before the first window is made.
void installAccessibleControls();

// The name read for a control: its accessible name where one is set, else
// its caption when that holds a letter or a digit, else its hint (the
// title strip's "─" and "×" read as what they do; an icon's blanks read as
// nothing).
QString spokenName(const QString& accessibleName, const QString& caption, const QString& hint);

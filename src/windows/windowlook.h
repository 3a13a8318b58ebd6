#pragma once

// The look our windows share: one font, the program's green, and the hover
// and pressed shades of their buttons.

#include "ui/layout.h"

#include <QRgb>

namespace look {
inline constexpr FontSpec YaHei{"微软雅黑", 12};
inline constexpr QRgb White = qRgb(255, 255, 255);
inline constexpr QRgb Green = qRgb(50, 200, 100);
inline constexpr QRgb GreenHover = qRgb(70, 214, 120);
inline constexpr QRgb GreenPressed = qRgb(38, 170, 71);
inline constexpr QRgb CloseHover = qRgb(232, 17, 35); // a "×" that closes
inline constexpr QRgb ClosePressed = qRgb(200, 12, 28);
inline constexpr QRgb EntryHover = qRgb(234, 248, 238); // light buttons and menu entries
inline constexpr QRgb EntryPressed = qRgb(210, 240, 220);
} // namespace look

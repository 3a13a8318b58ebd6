#pragma once

// The reminders' own texts. The timed box they use, and its owner search,
// belong to the platform layer.

#include "system/timedbox.h"

#include <string>

inline constexpr const char* REMINDER_TITLE = "温馨提醒";

// The usage note of 按钮1 in UTF-8: fifteen lines joined by CR LF.
std::string usageNoteUtf8();

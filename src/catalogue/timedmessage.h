#pragma once

// A message box that closes itself after a time-out, owned by a window of
// the program found among its top-level windows.

#include "catalogue/reminders.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

// Shows text (CR LF line breaks allowed) and waits until a button is
// pressed or the time-out passes. Left-out arguments take their defaults;
// an owner given as null means no owner. Returns the button's number (0 OK,
// 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No) or 31999 on time-out.
std::int32_t showTimedMessage(const QString& text, std::optional<std::int32_t> type = {},
                              std::optional<QString> title = {},
                              std::optional<QWidget*> owner = {},
                              std::optional<std::int32_t> timeoutMs = {});

// The first matching top-level window of the process, front to back; null
// when none matches within the time limit (left out or negative: a year).
// Pending window events are processed after each window examined.
QWidget* findProcessWindow(std::int64_t processId, std::optional<QByteArray> titleFilter = {},
                           std::optional<QByteArray> classFilter = {},
                           std::optional<std::int32_t> timeLimitMs = {}, bool visibleOnly = true);

QByteArray readWindowClass(const QWidget* window);
QByteArray readWindowTitle(const QWidget* window); // code page 936, up to the first zero byte

// The usage note of 按钮1: fifteen lines joined by CR LF.
QString usageNoteText();

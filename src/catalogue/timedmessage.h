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
std::int32_t ShowTimedMessage(const QString& text, std::optional<std::int32_t> type = {},
                              std::optional<QString> title = {},
                              std::optional<QWidget*> owner = {},
                              std::optional<std::int32_t> timeoutMs = {});

// A top-level window as the owner search sees it.
struct WindowCandidate
{
    QWidget* window = nullptr;
    bool visible = false;
    std::int64_t processId = 0;
    bool hasParent = false;
    QByteArray className; // what ReadWindowClass gives
    QByteArray title;     // what ReadWindowTitle gives (GBK)
};

// Whether candidate is the window the search looks for: of the process,
// without a parent, and (when given) with the class and title filters
// contained, case-sensitively, in its class name and title.
bool MatchesWindowFilter(const WindowCandidate& candidate, std::int64_t processId,
                         const std::optional<QByteArray>& titleFilter,
                         const std::optional<QByteArray>& classFilter, bool visibleOnly);

// The first matching top-level window of the process, front to back; null
// when none matches within the time limit (left out or negative: a year).
// Pending window events are processed after each window examined.
QWidget* FindProcessWindow(std::int64_t processId, std::optional<QByteArray> titleFilter = {},
                           std::optional<QByteArray> classFilter = {},
                           std::optional<std::int32_t> timeLimitMs = {}, bool visibleOnly = true);

QByteArray ReadWindowClass(const QWidget* window);
QByteArray ReadWindowTitle(const QWidget* window); // code page 936, up to the first zero byte

// The usage note of 按钮1: fifteen lines joined by CR LF.
QString UsageNoteText();

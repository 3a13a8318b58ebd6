#pragma once

#include <QString>

// Sizes as people read them: "512 KB", "3.4 MB". Inline: the program and
// its HTTP client module both say sizes.
inline QString formatBytes(qint64 bytes)
{
    using namespace Qt::StringLiterals;
    if (bytes < 1024)
        return u"%1 B"_s.arg(bytes);
    if (bytes < 1024 * 1024)
        return u"%1 KB"_s.arg(double(bytes) / 1024, 0, 'f', 1);
    if (bytes < 1024LL * 1024 * 1024)
        return u"%1 MB"_s.arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
    return u"%1 GB"_s.arg(double(bytes) / (1024.0 * 1024 * 1024), 0, 'f', 2);
}

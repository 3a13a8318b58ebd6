#pragma once

#include "system/shell.h"

#include <QStringList>

// Records the addresses it is asked to open instead of starting a browser.
class RecordingShell final : public Shell
{
public:
    bool openAddress(const QString& address) override
    {
        opened.append(address);
        return true;
    }
    bool openFolder(const QString& path) override
    {
        folders.append(path);
        return folderOpens;
    }
    bool openFile(const QString& path) override
    {
        files.append(path);
        return true;
    }
    // false: as on a desktop where nothing opens folders.
    bool folderOpens = true;
    QStringList opened;
    QStringList folders;
    QStringList files;
};

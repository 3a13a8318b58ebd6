#pragma once

#include <QString>

// The shell's "open" of an address: the user's default web browser shows it.
class Shell
{
public:
    virtual ~Shell() = default;
    // Hands the address over as one argument; never through a command line.
    virtual bool openAddress(const QString& address) = 0;
    // Shows a local folder in the file manager.
    virtual bool openFolder(const QString& path) = 0;
    // Opens a local file with the program the system has for its type (an
    // installer starts, asking for rights itself; an archive opens).
    virtual bool openFile(const QString& path) = 0;
};

// Opens a web address in the default browser. Returns false, and runs
// nothing, when the address is not a web address (isWebAddress: anything
// else could make the shell run a program or open a local file) or nothing
// could be started.
bool openInBrowser(Shell& shell, const QString& address);

// The real shell of this system (xdg-open, or the Windows shell).
class SystemShell final : public Shell
{
public:
    bool openAddress(const QString& address) override;
    bool openFolder(const QString& path) override;
    bool openFile(const QString& path) override;
};

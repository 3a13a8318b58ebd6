#pragma once

#include "system/clipboard.h"
#include "system/sound.h"
#include "update/updater.h"

#include <QStringList>

// Counts the sounds it is asked to play instead of playing them.
class RecordingSound final : public SoundPlayer
{
public:
    void playOnce(const std::vector<std::uint8_t>& wav) override
    {
        ++played;
        lastSize = wav.size();
    }
    int played = 0;
    std::size_t lastSize = 0;
};

// Keeps the texts it is given instead of the system clipboard.
class RecordingClipboard final : public Clipboard
{
public:
    void setText(const QString& text) override { texts.append(text); }
    QStringList texts;
};

// Records the scripts it is asked to run instead of running them.
class RecordingScripts final : public ScriptRunner
{
public:
    bool runHidden(const QString& scriptPath) override
    {
        scripts.append(scriptPath);
        return true;
    }
    QStringList scripts;
};

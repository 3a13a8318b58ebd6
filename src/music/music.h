#pragma once

#include "config/buildsettings.h"
#include "music/playlist.h"

#include <QString>

class BrowserBox;
class SoundPlayer;

// The background music: songs are played by loading their pages into the
// hidden box 背景音乐, stopped by sending it to StopAddress, and switched on
// or off for the next start in "Music configuration.ini" beside the program.
class Music final
{
public:
    // configPath: the music configuration file (the program's own folder in
    // the program, a scratch folder in tests).
    Music(const BuildSettings& settings, MusicState& state, BrowserBox& box, SoundPlayer& sound,
          QString configPath);
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Where "Music configuration.ini" is kept, whatever the working folder.
    static QString defaultConfigPath();
    // Beside the program when its folder is writable, else in the user's
    // configuration folder (made when missing).
    static QString configPathFor(const QString& programFolder, const QString& userConfigFolder);

    void PlayRandomSong();
    void Stop();
    int ReadMusicSetting() const;
    void SaveMusicSetting(const char* value);
    bool configExists() const;
    void deleteConfig();
    // Run on MainWindow's size changes: plays a song when the file says 1.
    void StartupMusicCheck();
    void playClickSound();

    MusicState& state() { return m_state; }
    const QString& configPath() const { return m_configPath; }

private:
    const BuildSettings& m_settings;
    MusicState& m_state;
    BrowserBox& m_box;
    SoundPlayer& m_sound;
    QString m_configPath;
    SongDraw m_draw;
};

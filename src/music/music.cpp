/*
 * Plays background music by pointing a browser box at a song's page and stops it by pointing the
 * same box at another address. The setting lives in a profile file whose path is fixed at
 * construction; the start-up check reads it and begins a song only for the value 1. The song drawn
 * last is kept in the shared MusicState.
 */
#include "music.h"

#include "music/clicksound.h"
#include "system/filehide.h"
#include "system/folders.h"
#include "system/profile.h"
#include "system/sound.h"
#include "web/browserbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <chrono>

namespace {

constexpr const char* Section = "Music configuration";
constexpr const char* Key = "configuration";

// Milliseconds of the system's monotonic clock, as the tick count.
std::uint32_t tickCount()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days; it serves as
    // input to the draw, not as a measure of time.
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

Music::Music(const BuildSettings& settings, MusicState& state, BrowserBox& box, SoundPlayer& sound,
             QString configPath)
    : m_settings(settings)
    , m_state(state)
    , m_box(box)
    , m_sound(sound)
    , m_configPath(std::move(configPath))
{
    m_box.setAutoplay(true);
}

// Needs the application object to exist, since Qt finds the program's folder through it.
QString Music::defaultConfigPath()
{
    return configPathFor(QCoreApplication::applicationDirPath(), userSettingsFolder());
}

QString Music::configPathFor(const QString& programFolder, const QString& userConfigFolder)
{
    const QString name = QStringLiteral("Music configuration.ini");
    // A copy the user may write to keeps its setting beside itself (portable,
    // as on Windows); an installed one, in a folder the user cannot write,
    // keeps it in the user's configuration folder.
    if (folderAcceptsNewFiles(programFolder) || userConfigFolder.isEmpty())
        return QDir(programFolder).filePath(name);
    QDir().mkpath(userConfigFolder);
    return QDir(userConfigFolder).filePath(name);
}

void Music::PlayRandomSong()
{
    const int n = m_draw.draw(tickCount());
    m_state.current_song_number = n;
    m_state.current_song_address = songPageAddress(m_settings.MusicSiteBase, n);
    m_box.setAddress(QString::fromStdString(m_state.current_song_address));
}

void Music::Stop()
{
    m_box.setAddress(QString::fromStdString(m_settings.StopAddress));
}

int Music::ReadMusicSetting() const
{
    // A missing entry counts as 0, so no music starts until a 1 has been saved.
    const auto value = readProfileString(m_configPath.toStdString(), Section, Key);
    return value ? profileInt(*value) : 0;
}

void Music::SaveMusicSetting(const char* value)
{
    const std::string path = m_configPath.toStdString();
    // The file is hidden only after a successful write.
    if (writeProfileString(path, Section, Key, value))
        setFileHidden(path);
}

bool Music::configExists() const
{
    return QFileInfo::exists(m_configPath);
}

void Music::deleteConfig()
{
    QFile::remove(m_configPath);
}

void Music::StartupMusicCheck()
{
    m_state.music_setting = ReadMusicSetting();
    if (m_state.music_setting == 1)
        PlayRandomSong();
}

void Music::playClickSound()
{
    m_sound.playOnce(clickSound());
}

#pragma once

#include "ui/framelesswindow.h"
#include "ui/layout.h"

class Clipboard;
class Music;

// Starts, stops, changes and copies the background music, restores the
// defaults, and leads to the update. MainWindow stays disabled behind it.
class SettingsWindow final : public FramelessWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsWindow)
public:
    SettingsWindow(Music& music, Clipboard& clipboard, QWidget* parent = nullptr);
    const Controls& controls() const { return m_controls; }

Q_SIGNALS:
    void updateRequested(); // 更新 ("检测更新")

private:
    void onOpened();
    void onStartMusicClicked();
    void onStopMusicClicked();
    void onChangeMusicClicked();
    void onCopyMusicClicked();
    void onRestoreDefaultsClicked();
    void onUpdateClicked();
    void setButtonsEnabled(std::initializer_list<const char*> names, bool on);

    Music& m_music;
    Clipboard& m_clipboard;
    Controls m_controls;
};

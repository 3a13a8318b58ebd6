/*
 * Builds the settings window from a table of controls and turns presses of its buttons into calls
 * on the music player shared with the rest of the program. The constructor lays out kLayout and
 * connects the buttons by name; onOpened then reads the saved music choice and sets the buttons to
 * suit. The start, stop and change handlers each switch the playback, set the buttons and save the
 * choice as "1" or "0", which onOpened reads back at the next opening. Two handlers wait with
 * events running, so the window can be gone by the time they resume.
 */
#include "settingswindow.h"

#include "windows/windowlook.h"

#include "music/music.h"
#include "system/clipboard.h"
#include "ui/eventpump.h"

#include <QAbstractButton>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

using namespace look;

// Drawn as a one-pixel border in two ways: as the outline of the dta labels, and as the fill of
// 图片框2, which shows round the button inside it. Each framed button is inset by 1 and smaller by 2:
// dta is 80 by 30 at (25, 64), so 关闭音乐 is 78 by 28 at (26, 65), which is (27, 95) in the window.
constexpr QRgb Frame = qRgb(210, 210, 210);

// Places inside 图片框1 (at 1,30 in the window) are the window's places
// less (1, 30). Frames come before the buttons they surround.
const ControlSpec kLayout[] = {
    {.name = "dt", .kind = ControlKind::Label, .w = 400, .h = 400, .fill = qRgb(248, 248, 248),
     .outline = qRgb(192, 192, 192)},
    {.name = "标签", .kind = ControlKind::TransparentLabel, .x = 16, .y = 5, .w = 96, .h = 24,
     .text = "设置", .font = YaHei, .textColour = qRgb(80, 80, 80), .disabled = true},
    {.name = "关闭", .kind = ControlKind::SuperButton, .x = 370, .w = 30, .h = 30, .text = "×",
     .font = {"微软雅黑", 16}, .textColour = qRgb(120, 120, 120), .hover = CloseHover,
     .pressed = ClosePressed, .spoken = "关闭"},
    {.name = "图片框1", .kind = ControlKind::PictureBox, .x = 1, .y = 30, .w = 398, .h = 369,
     .fill = White},
    {.name = "标签a", .kind = ControlKind::TransparentLabel, .parent = "图片框1", .x = 15,
     .y = 25, .w = 80, .h = 20, .text = "音效设置", .font = YaHei, .disabled = true},
    {.name = "dta", .kind = ControlKind::Label, .parent = "图片框1", .x = 25, .y = 64, .w = 80,
     .h = 30, .outline = Frame},
    {.name = "dta1", .kind = ControlKind::Label, .parent = "图片框1", .x = 115, .y = 64, .w = 80,
     .h = 30, .outline = Frame},
    {.name = "dta2", .kind = ControlKind::Label, .parent = "图片框1", .x = 205, .y = 64, .w = 80,
     .h = 30, .outline = Frame},
    {.name = "dta3", .kind = ControlKind::Label, .parent = "图片框1", .x = 295, .y = 64, .w = 80,
     .h = 30, .outline = Frame},
    {.name = "关闭音乐", .kind = ControlKind::SuperButton, .parent = "图片框1", .x = 26, .y = 65,
     .w = 78, .h = 28, .text = "关闭音乐", .font = YaHei, .hover = EntryHover, .pressed = EntryPressed},
    {.name = "开启音乐", .kind = ControlKind::SuperButton, .parent = "图片框1", .x = 116,
     .y = 65, .w = 78, .h = 28, .text = "开启音乐", .font = YaHei, .hover = EntryHover,
     .pressed = EntryPressed},
    {.name = "更换音乐", .kind = ControlKind::SuperButton, .parent = "图片框1", .x = 206,
     .y = 65, .w = 78, .h = 28, .text = "更换音乐", .font = YaHei, .hover = EntryHover,
     .pressed = EntryPressed},
    {.name = "复制音乐", .kind = ControlKind::SuperButton, .parent = "图片框1", .x = 296,
     .y = 65, .w = 78, .h = 28, .text = "复制音乐", .font = YaHei, .hover = EntryHover,
     .pressed = EntryPressed},
    {.name = "标签a1", .kind = ControlKind::TransparentLabel, .parent = "图片框1", .x = 15,
     .y = 115, .w = 80, .h = 20, .text = "系统设置", .font = YaHei, .disabled = true},
    {.name = "dta4", .kind = ControlKind::Label, .parent = "图片框1", .x = 25, .y = 155,
     .w = 120, .h = 30, .outline = Frame},
    {.name = "dta5", .kind = ControlKind::Label, .parent = "图片框1", .x = 155, .y = 155, .w = 80,
     .h = 30, .outline = Frame},
    {.name = "dta6", .kind = ControlKind::Label, .parent = "图片框1", .x = 245, .y = 155,
     .w = 120, .h = 30, .outline = Frame},
    {.name = "修复工具", .kind = ControlKind::SuperButton, .parent = "图片框1", .x = 26,
     .y = 156, .w = 118, .h = 28, .text = "启动修复工具", .font = YaHei, .hover = EntryHover,
     .pressed = EntryPressed},
    {.name = "更新", .kind = ControlKind::SuperButton, .parent = "图片框1", .x = 156, .y = 156,
     .w = 78, .h = 28, .text = "检测更新", .font = YaHei, .hover = EntryHover, .pressed = EntryPressed},
    {.name = "图标创建", .kind = ControlKind::SuperButton, .parent = "图片框1", .x = 246,
     .y = 156, .w = 118, .h = 28, .text = "创建桌面图标", .font = YaHei, .hover = EntryHover,
     .pressed = EntryPressed},
    {.name = "标签a2", .kind = ControlKind::TransparentLabel, .parent = "图片框1", .x = 32,
     .y = 248, .w = 327, .h = 20, .text = "更多设置待添加。", .font = YaHei,
     .textColour = qRgb(130, 130, 130), .disabled = true},
    {.name = "fg", .kind = ControlKind::Label, .parent = "图片框1", .y = 320, .w = 400, .h = 1,
     .fill = qRgb(225, 225, 225)},
    {.name = "图片框2", .kind = ControlKind::PictureBox, .parent = "图片框1", .x = 8, .y = 332,
     .w = 100, .h = 30, .fill = Frame},
    {.name = "恢复默认", .kind = ControlKind::SuperButton, .parent = "图片框2", .x = 1, .y = 1,
     .w = 98, .h = 28, .text = "恢复默认设置", .font = YaHei, .fill = White, .hover = EntryHover,
     .pressed = EntryPressed},
    {.name = "图片框3", .kind = ControlKind::PictureBox, .parent = "图片框1", .x = 328,
     .y = 332, .w = 60, .h = 30, .fill = Green},
    {.name = "确定", .kind = ControlKind::SuperButton, .parent = "图片框3", .x = 1, .y = 1,
     .w = 58, .h = 28, .text = "确认", .font = YaHei, .fill = Green, .textColour = White,
     .hover = GreenHover, .pressed = GreenPressed},
};

} // namespace

SettingsWindow::SettingsWindow(Music& music, Clipboard& clipboard, QWidget* parent)
    : FramelessWindow(parent, Qt::WindowStaysOnTopHint)
    , m_music(music)
    , m_clipboard(clipboard)
{
    setObjectName(u"SettingsWindow"_s);
    // Closing destroys the window, so a handler that lets events run must not touch members
    // afterwards without checking that the window still exists.
    setAttribute(Qt::WA_DeleteOnClose);
    // Comes before sizeChanged is connected at the end, so a size change made here cannot run
    // onOpened while m_controls is still empty.
    setFixedSize(400, 400);
    buildControls(this, kLayout, m_controls);

    const auto button = [this](const char* name) {
        return m_controls.get<QAbstractButton>(QString::fromUtf8(name));
    };
    connect(button("开启音乐"), &QAbstractButton::clicked, this,
            &SettingsWindow::onStartMusicClicked);
    connect(button("关闭音乐"), &QAbstractButton::clicked, this,
            &SettingsWindow::onStopMusicClicked);
    connect(button("更换音乐"), &QAbstractButton::clicked, this,
            &SettingsWindow::onChangeMusicClicked);
    connect(button("复制音乐"), &QAbstractButton::clicked, this,
            &SettingsWindow::onCopyMusicClicked);
    connect(button("恢复默认"), &QAbstractButton::clicked, this,
            &SettingsWindow::onRestoreDefaultsClicked);
    connect(button("更新"), &QAbstractButton::clicked, this, &SettingsWindow::onUpdateClicked);
    // 确定 has nothing left to save, because the music handlers write their change when pressed; it
    // closes just as 关闭 does.
    connect(button("确定"), &QAbstractButton::clicked, this, &QWidget::close);
    connect(button("关闭"), &QAbstractButton::clicked, this, &QWidget::close);
    // 修复工具 and 图标创建 are shown and do nothing.

    // The opening steps run on the first size change, when the window shows.
    connect(this, &FramelessWindow::sizeChanged, this, &SettingsWindow::onOpened,
            Qt::SingleShotConnection);
}

// Each name must be that of a button row in kLayout, since the control found is used directly.
void SettingsWindow::setButtonsEnabled(std::initializer_list<const char*> names, bool on)
{
    for (const char* name : names)
        m_controls.get<QAbstractButton>(QString::fromUtf8(name))->setEnabled(on);
}

// Brings the buttons in line with the saved choice: 0 leaves 关闭音乐 disabled, 1 disables 开启音乐 and
// starts a song. With other values neither branch runs, and the buttons stay as they were.
void SettingsWindow::onOpened()
{
    if (!m_music.configExists()) {
        m_music.PlayRandomSong();
        setButtonsEnabled({"开启音乐"}, false);
    }
    MusicState& state = m_music.state();
    // Kept in the player's state and not only in the window, so the value outlasts this window.
    state.music_setting = m_music.ReadMusicSetting();
    if (state.music_setting == 0) {
        setButtonsEnabled({"关闭音乐"}, false);
    } else if (state.music_setting == 1) {
        setButtonsEnabled({"开启音乐"}, false);
        m_music.PlayRandomSong();
    }
}

void SettingsWindow::onStartMusicClicked()
{
    m_music.playClickSound();
    m_music.PlayRandomSong();
    // Leaves the opposite of what onStopMusicClicked sets: while music plays only 开启音乐 is
    // disabled, and after a stop it is the only one of the four enabled.
    setButtonsEnabled({"关闭音乐", "复制音乐", "更换音乐"}, true);
    setButtonsEnabled({"开启音乐"}, false);
    m_music.SaveMusicSetting("1");
}

void SettingsWindow::onStopMusicClicked()
{
    m_music.playClickSound();
    m_music.Stop();
    setButtonsEnabled({"关闭音乐", "复制音乐", "更换音乐"}, false);
    setButtonsEnabled({"开启音乐"}, true);
    m_music.SaveMusicSetting("0");
}

void SettingsWindow::onChangeMusicClicked()
{
    m_music.playClickSound();
    m_music.Stop();
    // Set before the wait, while the window surely exists; after it the controls may have been
    // destroyed.
    setButtonsEnabled({"关闭音乐", "复制音乐", "更换音乐"}, true);
    setButtonsEnabled({"开启音乐"}, false);
    // The music and its file are the program's, not the window's: they go
    // on even if the window is closed during the wait.
    Music& music = m_music;
    waitWithEvents(1000);
    music.PlayRandomSong();
    music.SaveMusicSetting("1");
}

void SettingsWindow::onCopyMusicClicked()
{
    m_music.playClickSound();
    m_clipboard.setText(u"音乐地址："_s
                        + QString::fromStdString(m_music.state().current_song_address));
    auto* copy = m_controls.get<QAbstractButton>(u"复制音乐"_s);
    copy->setText(u"复制完成"_s);
    // Disabled until the wait ends, so that a second press during it cannot start another wait
    // inside this one.
    copy->setEnabled(false);
    Music& music = m_music;
    // Becomes null when the window is destroyed. The plain pointer copy dies with the window too,
    // so this one check covers both the window and its button.
    const QPointer<SettingsWindow> alive(this);
    waitWithEvents(1000);
    if (alive) {
        copy->setEnabled(true);
        copy->setText(u"复制音乐"_s);
    }
    music.SaveMusicSetting("1");
}

// Having no config file is the default: this removes it, then takes the same two steps as onOpened
// does when it finds none.
void SettingsWindow::onRestoreDefaultsClicked()
{
    m_music.deleteConfig();
    m_music.PlayRandomSong();
    setButtonsEnabled({"开启音乐"}, false);
}

void SettingsWindow::onUpdateClicked()
{
    Q_EMIT updateRequested();
    // Comes after the signal, so directly connected receivers run while the window is still open.
    // The deletion that closing brings is deferred by Qt, which lets the button's click finish
    // first.
    close();
}

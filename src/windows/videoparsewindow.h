#pragma once

#include "config/buildsettings.h"
#include "ui/layout.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QComboBox;
class QLineEdit;
class Shell;

// Opens a pasted video address (or a film's name) through the parsing
// service, or one of eight video sites, in the default browser. While it is
// open every other window of the program is disabled.
class VideoParseWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VideoParseWindow)
public:
    static constexpr std::array<const char*, 5> NodeList = {
        "节点1(高清)", "节点2(高清)", "节点3(超清)", "节点4(超清)", "节点5(超清)"};

    VideoParseWindow(const BuildSettings& settings, Shell& shell, QWidget* owner);
    ~VideoParseWindow() override;
    const Controls& controls() const { return m_controls; }

    // Opens the window modally over its owner, disabling the other windows
    // until it closes.
    void open();

    void OpenParsePage();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void restoreOtherWindows();

    const BuildSettings& m_settings;
    Shell& m_shell;
    QPointer<QWidget> m_owner;
    Controls m_controls;
    QList<QPair<QPointer<QWidget>, bool>> m_disabled; // each window and its earlier state
};

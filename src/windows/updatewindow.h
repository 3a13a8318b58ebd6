#pragma once

#include "config/buildsettings.h"
#include "ui/framelesswindow.h"
#include "ui/layout.h"
#include "update/updatestate.h"

class ProgramExit;
class QTimer;
class Shell;
class Updater;

// Downloads the newest build with a progress bar and shows the update notes.
// Closing it leaves the transfer running; a close request from the system
// offers the download page and ends the program.
class UpdateWindow final : public FramelessWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateWindow)
public:
    UpdateWindow(const BuildSettings& settings, UpdateState& state, Updater& updater, Shell& shell,
                 ProgramExit& exit, QWidget* parent = nullptr);
    const Controls& controls() const { return m_controls; }

    // What an installed copy, which cannot replace itself, says instead of updating.
    static inline const QString INSTALLED_COPY_TEXT =
        QStringLiteral("已安装的程序请点“更新”在网页下载新版本");

    void UpdateProgressTick();

    // Asks the Yes/No question of a system close request; tests answer it.
    std::function<int()> askOpenDownloadPage;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void onUpdateClicked();
    void onDownloadPagePressed();
    // update_download_address, blanks around it removed, in the default browser.
    void openDownloadPage();
    void closeByOwnButton();

    const BuildSettings& m_settings;
    UpdateState& m_state;
    Shell& m_shell;
    ProgramExit& m_exit;
    Controls m_controls;
    bool m_installed = false;
    QTimer* m_clock = nullptr;
    bool m_ownClose = false;
};

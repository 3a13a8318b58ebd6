/*
 * Declares the about window, which keeps its controls by name and answers its links from borrowed
 * settings and shell.
 */
#pragma once

#include "config/buildsettings.h"
#include "ui/framelesswindow.h"
#include "ui/layout.h"

class BrowserEngineLoader;
class Shell;

// The program's logo, version and three links.
class AboutWindow final : public FramelessWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutWindow)
public:
    AboutWindow(const BuildSettings& settings, Shell& shell, BrowserEngineLoader& browser,
                QWidget* parent = nullptr);
    const Controls& controls() const { return m_controls; }

private:
    void onWebSitePressed();
    void onContactPressed();
    void onDesignSitePressed();

    // Held by reference, as is the shell: both must outlive the window.
    const BuildSettings& m_settings;
    Shell& m_shell;
    Controls m_controls;
};

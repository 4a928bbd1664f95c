// SPDX-License-Identifier: MIT
#pragma once

#include "backends.h"
#include "commandline.h"

#include <QString>

#include <memory>

class JoinedWindow;
class ModuleChoice;
class ProblemLines;
class QWidget;
class ReadModule;
class SimulatedDriver;
class TFRM_Main;
class VirtualModuleView;

// The panel as the program starts it, for the program and for every tool and test that starts
// the whole panel: the driver the options choose, the main window on it and, when the modules
// are simulated, the view of those modules beside it. Making and showing it calls no driver
// function; the first call comes from the user.
//
// Needs the application object; destroys the view, the window and then the driver, so that
// the backend closes what is still open.
class PanelStartup final {
public:
    explicit PanelStartup(const PanelOptions &options);
    ~PanelStartup();
    PanelStartup(const PanelStartup &) = delete;
    PanelStartup &operator=(const PanelStartup &) = delete;

    // False when this build lacks the chosen backend; error() says so.
    bool isValid() const { return m_window != nullptr; }
    QString error() const { return m_error; }

    // Shows the view if there is one, beside the main window where the window system lets the
    // program place it, then the main window, in front and active, with the keyboard on its
    // first control. On Wayland, where only the compositor places windows, the view is shown
    // in the main window's own window, beside its controls (JoinedWindow).
    void show();

    TFRM_Main *window() const { return m_window.get(); }
    // The window that holds the main window: the main window itself, or on Wayland with the
    // view, the one that holds both.
    QWidget *topLevelWindow() const;
    // Null unless the driver is the simulated one, or --view was given.
    VirtualModuleView *moduleView() const { return m_moduleView.get(); }
    SimulatedDriver *simulatedDriver() const { return m_selection.simulated; }

private:
    QString m_error;
    DriverSelection m_selection;
    // Opens the module the command line chose, and says why when there is none.
    std::unique_ptr<ModuleChoice> m_moduleChoice;
    // Tells the user on stderr why the driver cannot do its work, from the calls it watches.
    std::unique_ptr<ProblemLines> m_problemLines;
    // With --view on a backend for real modules: the module the view shows.
    std::unique_ptr<ReadModule> m_readModule;
    // Destroyed after the two widgets it holds.
    std::unique_ptr<JoinedWindow> m_joined;
    std::unique_ptr<TFRM_Main> m_window;
    std::unique_ptr<VirtualModuleView> m_moduleView;
};

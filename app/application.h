// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class PanelStartup;

// The title under which the panel appears on the task bar and above its message boxes.
inline constexpr char ApplicationTitle[] = "Tavril-ORVANT-Testprogramm";

// Name, version and desktop file name; works before the application object exists.
void setApplicationIdentity();

// Identity, icon, style and palette of the running application; the program and the tests
// both call this before making the window.
void setUpApplication();

// The whole program: command line, application object, the panel's start-up, the event loop
// until the main window closes or a termination signal arrives. Returns the exit code.
//
// Programs built on the panel (the benchmark, tests of the whole program) pass `prepared`,
// which runs once the windows are made, before they are shown and before the event loop
// starts; the program itself passes nothing.
int runPanel(int argc, char **argv, const std::function<void(PanelStartup &)> &prepared = {});

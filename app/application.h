#pragma once

// The title under which the panel appears on the task bar and above its message boxes.
inline constexpr char ApplicationTitle[] = "Tavril-ORVANT-Testprogramm";

// Name, version and desktop file name; works before the application object exists.
void setApplicationIdentity();

// Identity, icon, style and palette of the running application; the program and the tests
// both call this before making the window.
void setUpApplication();

// The whole program: command line, driver, window and event loop. Returns the exit code.
int runPanel(int argc, char **argv);

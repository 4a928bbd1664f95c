// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// Whether the window can be shown at all, asked before the application object exists: where
// Qt finds no display for its platform, it aborts with a core dump and advice about
// reinstalling. For the platforms that need one (X11, Wayland, or the default), the display
// the environment names must be there: a local X server of DISPLAY (or -display) listening on
// its socket, which is asked without connecting to it (a display on another host is left to
// Qt), or a Wayland compositor answering on WAYLAND_DISPLAY (or wayland-0) in
// XDG_RUNTIME_DIR; for the default, either will do. Another
// platform (-platform offscreen, ...) is left to Qt.
//
// arguments: the whole command line. Returns why no display can be reached, in one sentence
// for stderr ("no display to show the window on: ..."), or empty. Always empty on Windows and
// macOS.
QString missingDisplay(const QStringList &arguments);

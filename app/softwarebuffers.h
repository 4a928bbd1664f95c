// SPDX-License-Identifier: MIT
#pragma once

// The panel's windows are drawn in software. On Wayland, Qt would still load the EGL of the
// graphics driver for them (tens of MiB, and seconds at the first paint on a loaded machine);
// this tells Qt's Wayland platform to hand the compositor shared-memory buffers only. It
// leaves the choice alone where the user made one in Qt's own variable, and where Qt's Wayland
// platform draws no title bar without EGL (before Qt 6.8), since a window without one on a
// compositor that draws none (Weston, Mutter) can be neither moved nor closed by the pointer.
//
// Call it before the application object exists.
void preferSoftwareBuffersOnWayland();

// SPDX-License-Identifier: MIT
#pragma once

// The panel's windows are drawn in software. On Wayland, Qt would still load the EGL of the
// graphics driver for them (tens of MiB, and seconds at the first paint on a loaded machine);
// this tells Qt's Wayland platform to hand the compositor shared-memory buffers only, where
// that costs the windows nothing:
// - from Qt 6.8, whose Wayland platform draws the title bar of such windows itself;
// - before it, where the compositor draws the title bars (it offers the xdg-decoration
//   protocol, as KWin does). Before Qt 6.8 the platform draws title bars only with EGL, and
//   a window without one on a compositor that draws none (Weston, Mutter) could be neither
//   moved nor closed by the pointer: there Qt's choice stands.
// A choice the user made in Qt's own variable stands too.
//
// Call it before the application object exists, after the program's message handler is
// installed.
void preferSoftwareBuffersOnWayland();

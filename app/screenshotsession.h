#pragma once

class QWidget;
class TFRM_Main;

// For the pictures in the documentation: when the environment variable
// ORVANT_PANEL_SCREENSHOT_DIR names a folder, the program runs a short session on its own
// windows as soon as the event loop starts (open, a baud rate, directions, an output
// pattern), saves panel.png and, if there is a view, virtual-module.png into that folder, and
// quits: with 0 when both were written, 1 otherwise. Returns whether the session was set up.
bool installScreenshotSession(TFRM_Main &panel, QWidget *moduleView);

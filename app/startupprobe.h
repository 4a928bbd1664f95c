#pragma once

class QWidget;

// For measuring start-up: when the environment variable ORVANT_PANEL_STARTUP_PROBE is set,
// the program prints "first-paint rss_kib=N" on stdout as soon as the window has been
// painted once, and quits. Returns whether the probe was installed.
bool installStartupProbe(QWidget &window);

// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// For measuring start-up: prints "first-paint rss_kib=N" on stdout as soon as window has been
// painted once, and quits. Install it before the window is shown.
void installStartupProbe(QWidget &window);

// SPDX-License-Identifier: MIT
#pragma once

// On Windows the panel is a window program, which gets no console of its own: without help,
// --help, --version and command-line errors typed in cmd.exe would print nowhere. This
// connects the standard streams that lead nowhere to the console of the program that
// started the panel, when there is one. Streams redirected to a file or pipe stay as they are.
// Does nothing on other systems.
void attachToParentConsole();

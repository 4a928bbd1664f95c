// SPDX-License-Identifier: MIT
#pragma once

// Qt needs a UTF-8 character set and switches to one itself, with a warning of four lines on
// stderr, when the locale's is another. In the C (or POSIX) locale, the locale of a bare
// environment in which nobody chose one, that warning is noise: the program takes C.UTF-8's
// character set there quietly, the rest of the C locale as it is. Call before the
// application object exists. A locale that names another character set, which someone did
// choose, is left alone and Qt still reports it. Does nothing on Windows.
void useUtf8InCLocale();

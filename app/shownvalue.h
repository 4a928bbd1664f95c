// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

// How much of a value a message quotes, in characters as shown.
inline constexpr qsizetype ShownValueLength = 60;

// A value the user gave (a command-line argument, an option's value) as an error message
// quotes it: on one line, with control characters escaped (\n, \t, \r, \x1b, ...), so that it
// can neither split the message nor act on the terminal, and cut with "..." once it would
// exceed ShownValueLength characters (an escape is never split).
QString shownValue(QStringView value);

// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the command lines of the panel and its tools share besides their errors: the backends
// as the user names them, a list of choices in words, and a whole number within bounds.
namespace OptionValues {

// "a, b or c"
QString alternatives(const QStringList &words);
// The --driver names of the backends, or of those with virtual modules only.
QStringList backendNames(bool virtualModulesOnly = false);
// A whole number from minimum to maximum, or nothing.
std::optional<int> numberIn(const QString &text, int minimum, int maximum);

} // namespace OptionValues

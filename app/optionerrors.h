// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QCommandLineParser;

// How the panel and the module check word a command line they do not take: the same
// sentences, the user's own text quoted by shownValue(), and a last line that points to the
// help.
namespace OptionErrors {

// What the parser could not take: its first unknown option ("Unknown option 'fast'.", the
// name as the user wrote it after the dashes), else the parser's own message, which names
// one of the known options ("Missing value after '--device'.").
QString parseError(const QCommandLineParser &parser);
// "Unexpected argument 'module.txt'."
QString unexpectedArgument(const QString &argument);
// "Bad value 'two' for --modules: give a number from 0 to 16." for ("--modules", "two",
// "a number from 0 to 16").
QString badValue(const QString &option, const QString &value, const QString &wanted);
// What --device wants in both programs.
QString moduleNumber();

// The lines the program writes on stderr for the error before it ends:
// "orvant-panel: <error>\nTry 'orvant-panel --help'."
QString failureLines(const QString &program, const QString &error);

} // namespace OptionErrors

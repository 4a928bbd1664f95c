// SPDX-License-Identifier: MIT
#include "optionerrors.h"

#include "shownvalue.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace OptionErrors {

QString parseError(const QCommandLineParser &parser) {
    // An unknown option is the user's own text and is quoted as a bad value is.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return u"Unknown option '%1'."_s.arg(shownValue(unknown.constFirst()));
    return parser.errorText();
}

QString unexpectedArgument(const QString &argument) {
    return u"Unexpected argument '%1'."_s.arg(shownValue(argument));
}

QString badValue(const QString &option, const QString &value, const QString &wanted) {
    return u"Bad value '%1' for %2: give %3."_s.arg(shownValue(value), option, wanted);
}

QString moduleNumber() {
    return u"a module number, 0 for the first"_s;
}

QString failureLines(const QString &program, const QString &error) {
    return u"%1: %2\nTry '%1 --help'."_s.arg(program, error);
}

} // namespace OptionErrors

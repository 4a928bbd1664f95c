// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The outcome of running a program to its end.
struct ToolRun {
    // -1 when the program crashed, did not start or did not end in time.
    int exitCode = -1;
    QString out;
    QString err;

    // Exit code and output, for failure messages.
    QString report() const;
};

// Runs the program to its end, or for timeoutMs at most. A non-empty input is written to its
// stdin, which is then closed.
ToolRun runTool(const QString &program, const QStringList &arguments, int timeoutMs = 120000,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                const QString &workingDirectory = {}, const QByteArray &input = {});

// The environment with the locale of the user replaced: LANG, LANGUAGE and every LC_
// variable removed, then variable set to value (nothing set when variable is empty).
QProcessEnvironment withLocale(QProcessEnvironment environment, const QString &variable,
                               const QString &value);

// The faults the module check names in its closing section, after "Result: FAIL, n faults:",
// a line each.
QStringList faultsNamed(const QString &out);

// Path of a program on PATH, or empty.
QString findTool(const QString &name);

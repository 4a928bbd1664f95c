// SPDX-License-Identifier: MIT
#include "toolrun.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

// Runs a program within a time limit and gathers its exit code and both outputs in a ToolRun. The
// result starts at -1 and is filled in only once the program has ended; one that did not start or
// end leaves just a note in angle brackets in err. withLocale() prepares an environment to pass
// in, and faultsNamed() picks lines out of collected output.
QString ToolRun::report() const {
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3").arg(exitCode).arg(out, err);
}

ToolRun runTool(const QString &program, const QStringList &arguments, int timeoutMs,
                const QProcessEnvironment &environment, const QString &workingDirectory,
                const QByteArray &input) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted()) {
        run.err = QStringLiteral("<%1 did not start>").arg(program);
        return run;
    }
    // Closing the channel lets a program that reads to the end of its input finish. Without input
    // the channel stays open.
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("<%1 did not end>").arg(program);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QProcessEnvironment withLocale(QProcessEnvironment environment, const QString &variable,
                               const QString &value) {
    // keys() returns a list of its own, so removing variables does not disturb the loop.
    for (const QString &name : environment.keys()) {
        if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") ||
            name.startsWith(QLatin1String("LC_")))
            environment.remove(name);
    }
    if (!variable.isEmpty())
        environment.insert(variable, value);
    return environment;
}

QStringList faultsNamed(const QString &out) {
    // "Result: FAIL, 2 faults:", "  a", "", "  b" gives "a" and "b". Without such a line the list
    // is empty.
    QStringList faults;
    bool inResult = false;
    for (const QString &line : out.split(u'\n')) {
        if (line.startsWith(u"Result: FAIL"_s))
            inResult = true;
        else if (inResult && !line.isEmpty())
            faults.append(line.trimmed());
    }
    return faults;
}

QString findTool(const QString &name) {
    return QStandardPaths::findExecutable(name);
}

// SPDX-License-Identifier: MIT
#pragma once

#include "app/problemlines.h"

#include <QRegularExpression>
#include <QStringList>

// A driver as the panel's start-up hands it to the window, with the lines the panel writes
// on stderr about the driver's problems collected instead of written.
struct ToldProblems {
    explicit ToldProblems(Driver &inner)
        : driver(inner)
        , problems(driver, [this](const QString &line) { lines.append(line); }) {}

    QStringList lines;
    ObservedDriver driver;
    ProblemLines problems;

    // Whether exactly one line was told, and it matches.
    bool toldOnce(const QRegularExpression &line) const {
        return lines.size() == 1 && line.match(lines.first()).hasMatch();
    }
};

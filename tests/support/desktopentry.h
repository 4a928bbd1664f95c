// SPDX-License-Identifier: MIT
#pragma once

#include <QMap>
#include <QString>

// The keys of the [Desktop Entry] group of a desktop file, as written (no locale merging).
// Empty if the file cannot be read.
QMap<QString, QString> readDesktopEntry(const QString &path);

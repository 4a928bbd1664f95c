// SPDX-License-Identifier: MIT
#pragma once

#include "linestate.h"

#include <QString>

#include <optional>

// Where orvant-io keeps, per module, the state it left the lines in: one small file per
// module in a folder of the user's own, so that the next run changes only the lines it names.
//
// The folder is $XDG_RUNTIME_DIR/orvant-io (gone at logout and at a restart, as a module's
// state mostly is), else orvant-io in the user's cache folder ($XDG_CACHE_HOME, ~/.cache; on
// Windows the local application data). It is made with mode 0700 and taken only when it is a
// folder of the user's own that nobody else may enter, so that no other user can plant or
// read a record. A file is named after the module's serial number (or its USB path where it
// has none), with every character but letters, digits, '.', '_' and '-' written as %XX.
class LineRecords {
public:
    // folder: empty for the default above.
    explicit LineRecords(QString folder = {});

    static QString defaultFolder();
    QString folder() const { return m_folder; }

    // The file name of a module's record, or empty when the module has neither a serial
    // number nor a USB path to be told apart by.
    static QString fileName(const QString &serialNumber, const QString &usbPath);

    // The state last saved under that name, or nothing (no record, or one that cannot be
    // read or is not a record).
    std::optional<LineState> load(const QString &name) const;
    // Saves the state, replacing the file at once (no half-written record); false with the
    // reason in *error.
    bool save(const QString &name, LineState state, QString *error) const;
    // Removes the record: the module's state is not known any more.
    void forget(const QString &name) const;

private:
    // The folder made and checked; false with the reason in *error.
    bool preparedFolder(QString *error) const;

    QString m_folder;
};

// SPDX-License-Identifier: MIT
#include "linerecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

using namespace Qt::StringLiterals;

namespace {

// At most this much of a file is read: a record is two short lines.
constexpr qint64 MaximumRecordSize = 256;

// '%' is not in the set, so it is itself written as %25 and cannot be mistaken for the start of an
// escape; '/' is out too, which keeps the name a single path component.
bool keptAsIs(char16_t character) {
    return (character >= u'a' && character <= u'z') || (character >= u'A' && character <= u'Z') ||
           (character >= u'0' && character <= u'9') || character == u'.' || character == u'_' ||
           character == u'-';
}

QString escaped(const QString &text) {
    QString name;
    for (const char byte : text.toUtf8()) {
        // A byte of 0x80 or more falls outside the accepted ranges whether char is signed or not,
        // so a multi-byte character is escaped byte by byte: "é" becomes %C3%A9.
        if (keptAsIs(char16_t(byte)))
            name += QLatin1Char(byte);
        else
            name += u"%%1"_s.arg(uint(static_cast<unsigned char>(byte)), 2, 16, QLatin1Char('0'))
                        .toUpper();
    }
    return name;
}

} // namespace

LineRecords::LineRecords(QString folder)
    : m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder)) {}

QString LineRecords::defaultFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
#ifdef Q_OS_UNIX
    // A relative path would tie the folder to the working directory, so the next run could miss
    // the record; such a value, or one naming no existing folder, falls through to the cache
    // folder.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime + u"/orvant-io"_s;
#endif
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/orvant-io"_s;
}

// The prefixes keep a serial number and a USB path of the same text from sharing a record. An
// empty result makes load() return nothing, save() fail and forget() do nothing.
QString LineRecords::fileName(const QString &serialNumber, const QString &usbPath) {
    if (!serialNumber.isEmpty())
        return u"serial-"_s + escaped(serialNumber);
    if (!usbPath.isEmpty())
        return u"usb-"_s + escaped(usbPath);
    return {};
}

bool LineRecords::preparedFolder(QString *error) const {
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(m_folder);
    const QString parent = QFileInfo(m_folder).absolutePath();
    if (!QDir().mkpath(parent)) {
        *error = u"cannot make the folder %1"_s.arg(parent);
        return false;
    }
    // mkpath() makes only the parent; this folder is made here so that it never exists with a
    // wider mode than 0700. EEXIST passes because the checks below judge an existing folder too.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *error = u"cannot make the folder %1: %2"_s.arg(
            m_folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // lstat: a link in its place is not taken, whatever it points to.
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        *error = u"%1 is not a folder"_s.arg(m_folder);
        return false;
    }
    // 077 covers the bits of the group and of others: mode 0750 leaves 050 and is refused.
    if (status.st_uid != ::getuid() || (status.st_mode & 077) != 0) {
        *error =
            u"%1 is not the user's own (it must belong to the user, mode 0700)"_s.arg(m_folder);
        return false;
    }
    return true;
#else
    if (!QDir().mkpath(m_folder)) {
        *error = u"cannot make the folder %1"_s.arg(m_folder);
        return false;
    }
    return true;
#endif
}

std::optional<LineState> LineRecords::load(const QString &name) const {
    if (name.isEmpty())
        return std::nullopt;
    QString ignored;
    if (!preparedFolder(&ignored))
        return std::nullopt;
    QFile file(m_folder + u'/' + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    return parseStateText(QString::fromUtf8(file.read(MaximumRecordSize)));
}

bool LineRecords::save(const QString &name, LineState state, QString *error) const {
    if (name.isEmpty()) {
        *error = u"the module has neither a serial number nor a USB path"_s;
        return false;
    }
    if (!preparedFolder(error))
        return false;
    QSaveFile file(m_folder + u'/' + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    file.write(stateText(state).toUtf8());
    // commit() also fails after a write error, so write() needs no check of its own. Until it
    // succeeds, an earlier record stays in place.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// Nothing is removed from a folder that load() and save() would refuse.
void LineRecords::forget(const QString &name) const {
    QString ignored;
    if (!name.isEmpty() && preparedFolder(&ignored))
        QFile::remove(m_folder + u'/' + name);
}

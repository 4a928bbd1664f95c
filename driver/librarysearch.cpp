// SPDX-License-Identifier: MIT
#include "librarysearch.h"

#ifdef Q_OS_WIN

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <string>

namespace {

// A folder as Windows writes it.
QString nativeFolder(const std::wstring &path) {
    return QDir::toNativeSeparators(QString::fromStdWString(path));
}

std::wstring programFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring systemFolder() {
    std::wstring path(MAX_PATH, L'\0');
    const UINT length = GetSystemDirectoryW(path.data(), UINT(path.size()));
    path.resize(length < path.size() ? length : 0);
    return path;
}

} // namespace

void restrictLibrarySearch() {
    // A library loaded by name comes from the program's folder, the system folder or a folder
    // added on purpose (there is none): not from the current folder or PATH, which the
    // classic search order tries after them.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // Code that still asks for the classic order (LoadLibraryEx with an altered search path)
    // no longer gets the current folder in it either.
    SetDllDirectoryW(L"");
}

QStringList librarySearchFolders() {
    return {
        QDir::toNativeSeparators(QFileInfo(QString::fromStdWString(programFile())).absolutePath()),
        nativeFolder(systemFolder())};
}

#else

using namespace Qt::StringLiterals;

void restrictLibrarySearch() {
    // The dynamic linker searches the current folder only when LD_LIBRARY_PATH or a library's
    // run path asks for it; the panel adds neither.
}

QStringList librarySearchFolders() {
    QStringList folders = qEnvironmentVariable("LD_LIBRARY_PATH").split(u':', Qt::SkipEmptyParts);
    folders << u"the folders of /etc/ld.so.conf"_s << u"/lib"_s << u"/usr/lib"_s;
    return folders;
}

#endif

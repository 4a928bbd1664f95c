// SPDX-License-Identifier: MIT
#include "librarysearch.h"

#ifdef Q_OS_WIN

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <string>

namespace {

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
    // The classic order, which LoadLibraryEx with LOAD_WITH_ALTERED_SEARCH_PATH still uses,
    // leaves the current folder out as well.
    SetDllDirectoryW(L"");
}

QStringList librarySearchFolders() {
    const QString program = QString::fromStdWString(programFile());
    return {QDir::toNativeSeparators(QFileInfo(program).absolutePath()),
            QDir::toNativeSeparators(QString::fromStdWString(systemFolder()))};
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

// SPDX-License-Identifier: MIT
#include "parentconsole.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <cstdio>
#include <windows.h>

namespace {

bool leadsSomewhere(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    // A stream can have no handle, an invalid one, or one whose file type Windows cannot tell;
    // each counts as leading nowhere.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void attachToParentConsole() {
    const bool outputRedirected = leadsSomewhere(STD_OUTPUT_HANDLE);
    const bool errorRedirected = leadsSomewhere(STD_ERROR_HANDLE);
    if (outputRedirected && errorRedirected)
        return;
    // Fails when the parent has no console; the streams then stay as they are.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!outputRedirected && std::freopen("CONOUT$", "w", stdout) == nullptr)
        return;
    if (!errorRedirected)
        std::freopen("CONOUT$", "w", stderr);
}

#else

void attachToParentConsole() {}

#endif

// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

// Where the panel takes a library that it loads at run time by name (the vendor's D2XX
// library): on Windows only from its own folder and the system folder, never from the folder
// it was started in or from PATH, where anyone may have left a DLL of the same name; on Linux
// from the dynamic linker's folders, which hold no relative entry of the panel's own.

// Restricts this process's DLL search on Windows, for every library loaded by name from now on,
// to the program's folder and the system folder. Qt's plugins, which Qt loads by full path, and
// the DLLs beside the program keep loading. Does nothing elsewhere; calling it again is harmless.
void restrictLibrarySearch();

// The folders searched for a library loaded by name, as the user can look into them.
QStringList librarySearchFolders();

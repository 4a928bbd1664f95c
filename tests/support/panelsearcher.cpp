// SPDX-License-Identifier: MIT
// The whole program, started as main() starts it and with its command line, that counts the
// modules as a user does: once the window is on screen it clicks "suchen", prints
// "count: <what the count field then shows>" and "library: <the file of the vendor library in
// the process, or nothing>" on stdout, and closes the window. For tests of where the program
// takes the vendor library from.

#include "app/application.h"
#include "app/panelstartup.h"
#include "main/tfrm_main.h"

#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <link.h>
#endif

namespace {

// The file the vendor library was loaded from, if it is in the process.
QString loadedVendorLibrary() {
#ifdef Q_OS_WIN
    const HMODULE module = GetModuleHandleW(L"ftd2xx.dll");
    if (!module)
        return {};
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(module, path, DWORD(std::size(path)));
    return QString::fromWCharArray(path, int(length));
#else
    QString found;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const QString path = QString::fromLocal8Bit(info->dlpi_name);
            if (QFileInfo(path).fileName() != QLatin1StringView("libftd2xx.so"))
                return 0;
            *static_cast<QString *>(data) = path;
            return 1;
        },
        &found);
    return found;
#endif
}

} // namespace

int main(int argc, char **argv) {
    return runPanel(argc, argv, [](PanelStartup &panel) {
        TFRM_Main *window = panel.window();
        QTimer::singleShot(0, window, [window] {
            if (QTest::qWaitForWindowExposed(window))
                QTest::mouseClick(window->but_search, Qt::LeftButton);
            std::printf("count: %s\nlibrary: %s\n", window->ED_count->text().toUtf8().constData(),
                        loadedVendorLibrary().toUtf8().constData());
            std::fflush(stdout);
            window->close();
        });
    });
}

// SPDX-License-Identifier: MIT
#include "utf8locale.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <QByteArray>

#include <clocale>
#include <cstring>
#include <langinfo.h>
#endif

void useUtf8InCLocale() {
#if defined(Q_OS_UNIX)
    // Qt applies the environment's locale with setlocale(LC_ALL, "") when the application
    // object is made, so the environment is where the character set must change.
    if (!std::setlocale(LC_ALL, ""))
        return;
    const char *codeset = nl_langinfo(CODESET);
    if (qstricmp(codeset, "UTF-8") == 0 || qstricmp(codeset, "utf8") == 0)
        return;
    const QByteArray ctype = std::setlocale(LC_CTYPE, nullptr);
    if (ctype != "C" && ctype != "POSIX")
        return;
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        return;
    // LC_ALL overrides LC_CTYPE: C and C.UTF-8 differ only in the character set.
    if (!qEnvironmentVariableIsEmpty("LC_ALL"))
        qputenv("LC_ALL", "C.UTF-8");
    else
        qputenv("LC_CTYPE", "C.UTF-8");
#endif
}

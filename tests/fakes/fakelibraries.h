// SPDX-License-Identifier: MIT
#pragma once

// The two fakes of the vendor library as the tests load them, and their recorded state.
// FAKE_D2XX_LIBRARY and FAKE_D2XX_LIBRARY_WITHOUT_WRITE are set by the build.

#include "fakeftd2xx.h"

#include <QLibrary>
#include <QString>

inline const QString FakeLibrary = QStringLiteral(FAKE_D2XX_LIBRARY);
inline const QString FakeLibraryWithoutWrite = QStringLiteral(FAKE_D2XX_LIBRARY_WITHOUT_WRITE);

// What the fake at path has received; the library stays loaded with the backend's own load.
inline FakeD2xxState *stateOf(const QString &path) {
    QLibrary library(path);
    const auto function = reinterpret_cast<FakeStateFunction>(library.resolve("fake_state"));
    return function ? function() : nullptr;
}

// SPDX-License-Identifier: MIT
#include "softwarebuffers.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

namespace {

constexpr char ClientBufferVariable[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";

} // namespace

void preferSoftwareBuffersOnWayland() {
    if (qEnvironmentVariableIsSet(ClientBufferVariable))
        return;
    // The version of the Qt the program runs on, which may be newer than the one it was built
    // with.
    const char *running = qVersion();
    int major = 0;
    int minor = 0;
    if (std::sscanf(running, "%d.%d", &major, &minor) != 2 || major < 6 ||
        (major == 6 && minor < 8))
        return;
    // No integration of that name: windows get the shared-memory buffers that software drawing
    // uses anyway, and nothing loads EGL.
    qputenv(ClientBufferVariable, QByteArrayLiteral("shm"));
}

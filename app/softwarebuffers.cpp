// SPDX-License-Identifier: MIT
#include "softwarebuffers.h"

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace {

constexpr char ClientBufferVariable[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";

bool qtDrawsTitleBarsWithoutEgl() {
    // The Qt the program runs on, which may be newer than the one it was built with.
    int major = 0;
    int minor = 0;
    return std::sscanf(qVersion(), "%d.%d", &major, &minor) == 2 &&
           (major > 6 || (major == 6 && minor >= 8));
}

#ifdef Q_OS_UNIX

// The few calls of libwayland-client that ask a compositor what it offers, as the library
// exports them (loaded at run time: Qt's Wayland platform loads the same library).
struct wl_display;
struct wl_proxy;
struct wl_interface;

struct RegistryListener {
    void (*global)(void *data, wl_proxy *registry, std::uint32_t name, const char *interface,
                   std::uint32_t version);
    void (*globalRemove)(void *data, wl_proxy *registry, std::uint32_t name);
};

// wl_display.get_registry.
constexpr std::uint32_t GetRegistry = 1;

void noteGlobal(void *data, wl_proxy *, std::uint32_t, const char *interface, std::uint32_t) {
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
        *static_cast<bool *>(data) = true;
}

void ignoreRemoval(void *, wl_proxy *, std::uint32_t) {}

// Whether the compositor in WAYLAND_DISPLAY offers to draw the title bars of windows; false
// when there is none or it cannot be asked.
bool compositorDrawsTitleBars() {
    void *library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    const auto connect =
        reinterpret_cast<wl_display *(*)(const char *)>(dlsym(library, "wl_display_connect"));
    const auto disconnect =
        reinterpret_cast<void (*)(wl_display *)>(dlsym(library, "wl_display_disconnect"));
    const auto roundtrip =
        reinterpret_cast<int (*)(wl_display *)>(dlsym(library, "wl_display_roundtrip"));
    const auto marshalConstructor =
        reinterpret_cast<wl_proxy *(*)(wl_proxy *, std::uint32_t, const wl_interface *, ...)>(
            dlsym(library, "wl_proxy_marshal_constructor"));
    const auto addListener = reinterpret_cast<int (*)(wl_proxy *, void (**)(), void *)>(
        dlsym(library, "wl_proxy_add_listener"));
    const auto destroy = reinterpret_cast<void (*)(wl_proxy *)>(dlsym(library, "wl_proxy_destroy"));
    const auto *registryInterface =
        static_cast<const wl_interface *>(dlsym(library, "wl_registry_interface"));
    bool offered = false;
    if (connect && disconnect && roundtrip && marshalConstructor && addListener && destroy &&
        registryInterface) {
        if (wl_display *display = connect(nullptr)) {
            static const RegistryListener listener = {&noteGlobal, &ignoreRemoval};
            wl_proxy *registry = marshalConstructor(reinterpret_cast<wl_proxy *>(display),
                                                    GetRegistry, registryInterface, nullptr);
            if (registry && addListener(registry,
                                        reinterpret_cast<void (**)()>(
                                            const_cast<RegistryListener *>(&listener)),
                                        &offered) == 0)
                roundtrip(display);
            if (registry)
                destroy(registry);
            disconnect(display);
        }
    }
    dlclose(library);
    return offered;
}

#else

bool compositorDrawsTitleBars() {
    return false;
}

#endif

QtMessageHandler previousHandler = nullptr;

// Qt's Wayland platform before 6.8 says that it has no integration of that name, which is
// the point: those two lines are not for the user.
void dropBufferChoiceLines(QtMsgType type, const QMessageLogContext &context,
                           const QString &message) {
    if (type == QtWarningMsg && context.category &&
        std::strcmp(context.category, "qt.qpa.wayland") == 0 &&
        (message.startsWith(QLatin1String("Failed to load client buffer integration")) ||
         message.startsWith(QLatin1String("Available client buffer integrations"))))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

void preferSoftwareBuffersOnWayland() {
    if (qEnvironmentVariableIsSet(ClientBufferVariable))
        return;
    if (!qtDrawsTitleBarsWithoutEgl()) {
        // Only a compositor that a Wayland program would reach is asked.
        if (!qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || !compositorDrawsTitleBars())
            return;
        previousHandler = qInstallMessageHandler(&dropBufferChoiceLines);
    }
    // No integration of that name: windows get the shared-memory buffers that software drawing
    // uses anyway, and nothing loads EGL.
    qputenv(ClientBufferVariable, QByteArrayLiteral("shm"));
}

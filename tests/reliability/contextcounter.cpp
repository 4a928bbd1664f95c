// SPDX-License-Identifier: MIT
// Counts contexts by standing in for the four functions and passing each call on to the
// library's own (found with RTLD_NEXT). The executable's definitions take precedence over the
// shared libraries', also for calls that libftdi makes into libusb.

#include "contextcounter.h"

#include <ftdi.h>
#include <libusb.h>

#include <dlfcn.h>

#include <atomic>

namespace {

std::atomic<int> ftdiContexts{0};
std::atomic<int> libusbContexts{0};

template <typename Function> Function next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

int liveFtdiContexts() {
    return ftdiContexts;
}

int liveLibusbContexts() {
    return libusbContexts;
}

extern "C" {

struct ftdi_context *ftdi_new(void) {
    static const auto real = next<struct ftdi_context *(*)(void)>("ftdi_new");
    struct ftdi_context *context = real();
    if (context)
        ++ftdiContexts;
    return context;
}

void ftdi_free(struct ftdi_context *context) {
    static const auto real = next<void (*)(struct ftdi_context *)>("ftdi_free");
    if (context)
        --ftdiContexts;
    real(context);
}

int libusb_init(libusb_context **context) {
    static const auto real = next<int (*)(libusb_context **)>("libusb_init");
    const int result = real(context);
    if (result == LIBUSB_SUCCESS)
        ++libusbContexts;
    return result;
}

void libusb_exit(libusb_context *context) {
    static const auto real = next<void (*)(libusb_context *)>("libusb_exit");
    --libusbContexts;
    real(context);
}

} // extern "C"

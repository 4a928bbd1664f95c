// SPDX-License-Identifier: MIT
#include "givebackwatch.h"

#include "ftdidevicelist.h"

#include <libusb.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#ifdef __linux__
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

using Place = std::tuple<int, int, int>;

// The panel's end of the pipe; -1 without a watcher.
int g_pipe = -1;

// Binds the kernel's driver to the interface once no claim holds it; the result of the last
// try.
enum class Attach { Bound, Claimed, Gone };

Attach attachOnce(libusb_context *context, int bus, int address, int interface) {
    Attach result = Attach::Gone;
    withDeviceAt(context, bus, address, [&](libusb_device_handle *handle) {
        // 1: a kernel driver other than usbfs has it already.
        const int active = libusb_kernel_driver_active(handle, interface);
        if (active == 1)
            result = Attach::Bound;
        else if (active == 0)
            result = libusb_attach_kernel_driver(handle, interface) == LIBUSB_SUCCESS
                         ? Attach::Bound
                         : Attach::Claimed;
    });
    return result;
}

#ifdef __linux__

void writeLine(const std::string &line) {
    if (g_pipe < 0)
        return;
    // One write of a few bytes: whole, never mixed with another thread's.
    while (::write(g_pipe, line.data(), line.size()) < 0 && errno == EINTR) {
    }
}

std::string placeLine(char what, int bus, int address, int interface) {
    return std::string(1, what) + ' ' + std::to_string(bus) + ' ' + std::to_string(address) + ' ' +
           std::to_string(interface) + '\n';
}

// The watcher's life: reads the pipe until it ends, then gives back what is still named.
[[noreturn]] void watch(int input) {
    std::set<Place> taken;
    std::string pending;
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(buffer, std::size_t(got));
        std::size_t end = 0;
        while ((end = pending.find('\n')) != std::string::npos) {
            char what = 0;
            int bus = 0;
            int address = 0;
            int interface = 0;
            if (std::sscanf(pending.c_str(), "%c %d %d %d", &what, &bus, &address, &interface) ==
                4) {
                if (what == '+')
                    taken.insert({bus, address, interface});
                else if (what == '-')
                    taken.erase({bus, address, interface});
            }
            pending.erase(0, end + 1);
        }
    }
    for (const auto &[bus, address, interface] : taken)
        GiveBackWatch::giveBackAfterEnd(bus, address, interface, 5000);
    ::_exit(0);
}

#endif

} // namespace

namespace GiveBackWatch {

bool start() {
#ifdef __linux__
    if (g_pipe >= 0)
        return true;
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    if (child == 0) {
        // Out of the panel's session and process group, with nothing of the panel's open
        // but the pipe's reading end.
        ::setsid();
        ::prctl(PR_SET_NAME, "orvant-giveback");
        for (const int number :
             {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
            std::signal(number, SIG_IGN);
        const int input = ::dup2(ends[0], 3) == 3 ? 3 : ends[0];
        if (const int null = ::open("/dev/null", O_RDWR); null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::fcntl(input, F_SETFD, 0);
        if (::close_range(unsigned(input) + 1, ~0U, 0) != 0) {
            for (int fd = input + 1, last = int(::sysconf(_SC_OPEN_MAX)); fd < last; ++fd)
                ::close(fd);
        }
        watch(input);
    }
    ::close(ends[0]);
    // A watcher that has stopped (SIGSTOP) must never hold the panel: a line that does not fit
    // is dropped.
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    g_pipe = ends[1];
    return true;
#else
    return false;
#endif
}

bool isWatching() {
    return g_pipe >= 0;
}

void taken(int bus, int address, int interface) {
#ifdef __linux__
    writeLine(placeLine('+', bus, address, interface));
#else
    static_cast<void>(bus), static_cast<void>(address), static_cast<void>(interface);
#endif
}

void givenBack(int bus, int address, int interface) {
#ifdef __linux__
    writeLine(placeLine('-', bus, address, interface));
#else
    static_cast<void>(bus), static_cast<void>(address), static_cast<void>(interface);
#endif
}

bool giveBackAfterEnd(int bus, int address, int interface, int timeoutMs) {
    libusb_context *raw = nullptr;
    if (libusb_init(&raw) != LIBUSB_SUCCESS)
        return false;
    const LibusbContext context(raw);
    // The pipe can end before the kernel has closed the ended process's device node, whose
    // claim the kernel releases only then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const Attach result = attachOnce(context.get(), bus, address, interface);
        if (result != Attach::Claimed)
            return result == Attach::Bound;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace GiveBackWatch

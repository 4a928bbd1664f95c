// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

// Asks the kernel to bind its own driver to an interface of the USB device at bus/address, as
// plugging it in does, through a libusb context of its own (so that it may run in any thread).
// The kernel's probe may hold the calling thread for seconds: see KernelGiveBack.
void giveBackToKernel(int bus, int address, int interface);

// Gives interfaces back to the kernel's serial driver in threads of their own. The kernel
// probes ftdi_sio inside the very call that attaches it, and the probe asks the chip three
// times, each with the kernel's own 5 s timeout: a chip that has stopped answering would hold
// the caller some 15 s. So the caller starts the give-back here and goes on; what touches the
// device before it has finished asks whether one still runs.
class KernelGiveBack final {
public:
    // Where a give-back goes: the USB device and its interface.
    struct Place {
        int bus = 0;
        int address = 0;
        int interface = 0;
    };

    KernelGiveBack() = default;
    // Waits for every give-back still running (see finish()).
    ~KernelGiveBack();
    KernelGiveBack(const KernelGiveBack &) = delete;
    KernelGiveBack &operator=(const KernelGiveBack &) = delete;

    // Runs giveBack in a thread of its own.
    void start(Place place, std::function<void()> giveBack);
    // Where a give-back still runs after waiting up to `wait` for all to end; none if none.
    std::optional<Place> anyRunning(std::chrono::milliseconds wait);
    // Waits until every give-back has ended. The kernel finishes its probe whatever the
    // program does, and a process does not end while one of its threads is inside it.
    void finish();

private:
    struct Job {
        Place place;
        std::thread thread;
        bool done = false;
    };

    // Joins the threads that have ended. With the lock held.
    void reap();

    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::list<Job> m_jobs;
};

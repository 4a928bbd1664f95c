// SPDX-License-Identifier: MIT
#include "kernelgiveback.h"

#include "ftdidevicelist.h"

#include <libusb.h>

#include <algorithm>

// Binds the kernel's driver through a short-lived libusb context, and runs give-backs in threads
// tracked in a job list. Each thread marks its job done under the mutex and signals; waiting calls
// wake on that and join it.
void giveBackToKernel(int bus, int address, int interface) {
    libusb_context *raw = nullptr;
    if (libusb_init(&raw) != LIBUSB_SUCCESS)
        return;
    const LibusbContext context(raw);
    withDeviceAt(context.get(), bus, address, [interface](libusb_device_handle *handle) {
        libusb_attach_kernel_driver(handle, interface);
    });
}

KernelGiveBack::~KernelGiveBack() {
    finish();
}

void KernelGiveBack::start(Place place, std::function<void()> giveBack) {
    const std::lock_guard lock(m_mutex);
    reap();
    // The thread keeps a reference to this job, valid because a list never moves its elements.
    Job &job = m_jobs.emplace_back();
    job.place = place;
    job.thread = std::thread([this, &job, giveBack = std::move(giveBack)] {
        giveBack();
        // Blocks until start() lets go of the mutex, so job.thread is assigned before done can be
        // seen.
        const std::lock_guard ended(m_mutex);
        job.done = true;
        m_ended.notify_all();
    });
}

std::optional<KernelGiveBack::Place> KernelGiveBack::anyRunning(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    const auto running = [&] {
        return std::find_if(m_jobs.begin(), m_jobs.end(), [](const Job &job) { return !job.done; });
    };
    m_ended.wait_for(lock, wait, [&] { return running() == m_jobs.end(); });
    reap();
    if (const auto job = running(); job != m_jobs.end())
        return job->place;
    return std::nullopt;
}

void KernelGiveBack::finish() {
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] {
        return std::all_of(m_jobs.begin(), m_jobs.end(), [](const Job &job) { return job.done; });
    });
    // Destroying a std::thread that is still joinable would terminate the program.
    reap();
}

void KernelGiveBack::reap() {
    for (auto job = m_jobs.begin(); job != m_jobs.end();) {
        if (!job->done) {
            ++job;
            continue;
        }
        // Joining under the lock cannot deadlock: a thread that has set done never takes the mutex
        // again.
        job->thread.join();
        job = m_jobs.erase(job);
    }
}

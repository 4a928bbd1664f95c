// SPDX-License-Identifier: MIT
#include "boundedcall.h"

#include <algorithm>
#include <system_error>

// Runs work in threads of its own so that a caller can stop waiting at a deadline. run() lists a
// Call, starts its thread and waits; the thread reports through worked and ended, the caller
// through abandoned, all under m_mutex. An abandoned call stays listed until its late has returned
// and reap() joins its thread. Destruction has to wait, since running threads still use the mutex
// and their list entries.
BoundedCalls::~BoundedCalls() {
    finish();
}

void BoundedCalls::Steps::next(std::chrono::milliseconds bound) {
    const std::lock_guard lock(m_calls.m_mutex);
    m_call.deadline = Clock::now() + bound;
    // Wakes run(), which may still be waiting for the old deadline; this matters when the new one
    // is earlier.
    m_calls.m_changed.notify_all();
}

bool BoundedCalls::run(std::function<void(Steps &)> work, std::function<void()> late,
                       std::chrono::milliseconds bound) {
    std::unique_lock lock(m_mutex);
    reap();
    // The thread keeps a reference to this entry, which a std::list leaves valid while other calls
    // come and go.
    Call &call = m_calls.emplace_back();
    call.deadline = Clock::now() + bound;
    call.work = std::move(work);
    call.late = std::move(late);
    try {
        call.thread = std::thread([this, &call] {
            Steps steps(*this, call);
            call.work(steps);
            std::unique_lock done(m_mutex);
            call.worked = true;
            m_changed.notify_all();
            if (call.abandoned) {
                done.unlock();
                call.late();
                done.lock();
            }
            call.ended = true;
            m_changed.notify_all();
        });
    } catch (const std::system_error &) {
        // No thread to be had: the call is made here, as long as it takes.
        lock.unlock();
        Steps steps(*this, call);
        call.work(steps);
        lock.lock();
        m_calls.erase(std::find_if(m_calls.begin(), m_calls.end(),
                                   [&call](const Call &listed) { return &listed == &call; }));
        return true;
    }
    // A step that begins moves the deadline; the wait goes on until the one in force.
    while (!call.worked && Clock::now() < call.deadline)
        m_changed.wait_until(lock, call.deadline);
    // Checked under the lock, so work that ends just past the deadline still counts, and late runs
    // only when the caller is told false.
    if (call.worked)
        return true;
    call.abandoned = true;
    return false;
}

bool BoundedCalls::anyRunning(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    const auto allEnded = [this] {
        return std::all_of(m_calls.begin(), m_calls.end(), [](const Call &call) {
            return call.ended || (call.worked && !call.abandoned);
        });
    };
    const bool ended = m_changed.wait_for(lock, wait, allEnded);
    reap();
    return !ended;
}

void BoundedCalls::finish() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] {
        return std::all_of(m_calls.begin(), m_calls.end(),
                           [](const Call &call) { return call.ended; });
    });
    reap();
}

void BoundedCalls::reap() {
    for (auto call = m_calls.begin(); call != m_calls.end();) {
        if (!call->ended) {
            ++call;
            continue;
        }
        // Joining with the lock held cannot block on it: the thread set ended under this lock and
        // does not take it again.
        call->thread.join();
        call = m_calls.erase(call);
    }
}

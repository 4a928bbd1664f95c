// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

// Calls on USB that the caller waits for a bounded time. While the kernel binds a driver to a
// device (ftdi_sio probing a module, for this program or another) it holds the device, and
// libusb, which looks at every device as it starts and lists them, waits with it: some 10 s
// for a chip that has stopped answering. A call run here goes on in a thread of its own when
// it has not ended in time; what it did is then undone in that thread once it ends, and its
// result never reaches the caller.
class BoundedCalls final {
    struct Call;

public:
    using Clock = std::chrono::steady_clock;

    // What a call's work may tell the caller while it runs: that a step of its own bound
    // begins (a transfer that may take its whole timeout, say), so that the caller waits
    // that long from now on.
    class Steps {
    public:
        void next(std::chrono::milliseconds bound);

    private:
        friend class BoundedCalls;
        Steps(BoundedCalls &calls, Call &call)
            : m_calls(calls)
            , m_call(call) {}
        BoundedCalls &m_calls;
        Call &m_call;
    };

    BoundedCalls() = default;
    // Waits for every call still running (see finish()).
    ~BoundedCalls();
    BoundedCalls(const BoundedCalls &) = delete;
    BoundedCalls &operator=(const BoundedCalls &) = delete;

    // Runs `work` in a thread of its own and waits up to `bound` for it, or for the bound of
    // the step it has begun last: true when it ended in time. Otherwise `late` runs in that
    // thread after `work` has ended, to undo it. Neither may refer to anything that the
    // caller may have destroyed by then.
    bool run(std::function<void(Steps &)> work, std::function<void()> late,
             std::chrono::milliseconds bound);
    // Whether a call that did not end in time still runs after waiting up to `wait` for it.
    bool anyRunning(std::chrono::milliseconds wait);
    // Waits until every call has ended: a process does not end while one of its threads
    // waits in the kernel.
    void finish();

private:
    struct Call {
        std::function<void(Steps &)> work;
        std::function<void()> late;
        std::thread thread;
        // work has returned; the caller no longer waits; late has returned too.
        bool worked = false;
        bool abandoned = false;
        bool ended = false;
        // Until when the caller waits.
        Clock::time_point deadline;
    };

    // Joins the threads that have ended. With the lock held.
    void reap();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::list<Call> m_calls;
};

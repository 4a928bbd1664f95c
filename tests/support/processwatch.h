// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <initializer_list>

// What Linux tells about another process of this user, for tests that start the program and
// must know when it is ready before they signal it.
namespace ProcessWatch {

// Whether process pid has handlers of its own for all of these signals.
bool catchesSignals(qint64 pid, std::initializer_list<int> signalNumbers);

// Whether the main thread of process pid sleeps in poll(): an event loop with nothing to do.
bool idlesInPoll(qint64 pid);

// Waits (processing events) until process pid idles in its event loop, or timeoutMs has
// passed. Returns whether it got there.
bool waitUntilIdle(qint64 pid, int timeoutMs = 20000);

} // namespace ProcessWatch

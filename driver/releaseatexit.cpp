// SPDX-License-Identifier: MIT
#include "releaseatexit.h"

#include <cstdlib>
#include <mutex>

namespace {

// The lock is held while a function runs, so that no function runs twice. It is made before
// main() (not constant-initialised everywhere: MinGW's is not), so before the atexit()
// function is registered, and is therefore destroyed only after that has run.
std::mutex g_mutex;
// Constant-initialised and with nothing to destroy.
constinit ReleaseAtExit *g_first = nullptr;
constinit bool g_registered = false;

extern "C" void releaseAtExit() {
    ReleaseAtExit::releaseAll();
}

} // namespace

ReleaseAtExit::ReleaseAtExit(std::function<void()> release)
    : m_release(std::move(release)) {
    const std::lock_guard lock(g_mutex);
    if (!g_registered)
        g_registered = std::atexit(&releaseAtExit) == 0;
    m_next = g_first;
    if (g_first)
        g_first->m_previous = this;
    g_first = this;
    m_listed = true;
}

ReleaseAtExit::~ReleaseAtExit() {
    const std::lock_guard lock(g_mutex);
    unlist();
}

bool ReleaseAtExit::unlist() {
    if (!m_listed)
        return false;
    if (m_previous)
        m_previous->m_next = m_next;
    else
        g_first = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    m_previous = m_next = nullptr;
    m_listed = false;
    return true;
}

void ReleaseAtExit::releaseNow() {
    const std::lock_guard lock(g_mutex);
    if (unlist() && m_release)
        m_release();
}

void ReleaseAtExit::releaseAll() {
    const std::lock_guard lock(g_mutex);
    while (ReleaseAtExit *member = g_first) {
        member->unlist();
        if (member->m_release)
            member->m_release();
    }
}

// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// What a backend holds is given back when the process ends through exit() without unwinding
// to the backend's destructor: Qt's X11 platform ends the program so when the X server goes
// away (a logout), past the event loop and every object on the stack.
//
// A backend keeps one of these as a member, made with a function that closes all it still
// holds, and calls releaseNow() in its destructor instead of closing itself. The function then
// runs exactly once: in the destructor on a normal end, or from atexit() (before static
// objects are destroyed) when exit() comes first, whichever is first, even from two threads.
// It must not make or destroy another ReleaseAtExit.
class ReleaseAtExit final {
public:
    explicit ReleaseAtExit(std::function<void()> release);
    ~ReleaseAtExit();
    ReleaseAtExit(const ReleaseAtExit &) = delete;
    ReleaseAtExit &operator=(const ReleaseAtExit &) = delete;

    // Runs the function unless it has run; it does not run again.
    void releaseNow();

    // What exit() runs: the function of every member that has not run its own, each once.
    static void releaseAll();

private:
    // Takes this member off the list of those whose function is to run; false if it was not
    // on it. With the list's lock held.
    bool unlist();

    std::function<void()> m_release;
    // The members whose function is still to run, as a list through the members themselves:
    // nothing of it is destroyed before the last atexit() function has run.
    ReleaseAtExit *m_previous = nullptr;
    ReleaseAtExit *m_next = nullptr;
    bool m_listed = false;
};

// SPDX-License-Identifier: MIT
#pragma once

// A small process of the panel's own that gives the modules back to the kernel's serial driver
// when the panel ends without giving them back itself: killed (SIGKILL), or ended by a part of
// Qt that leaves with _exit() and runs no exit handler (its Wayland platform when the
// compositor goes away). The kernel releases the panel's claim on a module's interface when
// the panel's process ends, but it does not bind its serial driver (ftdi_sio) again: without
// this, /dev/ttyUSB0 stays gone until the module is plugged in again.
//
// The watcher is forked from the panel before the panel starts any thread and reads a pipe
// whose other end only the panel holds: the backend names each interface it took from the
// serial driver, and each it gave back. When the pipe ends, however the panel ended, the
// watcher gives back what is still named, and ends. It holds no file of the panel's and
// no terminal, leaves the panel's process group (a signal to the group does not reach it),
// and prints nothing.
//
// Linux only; elsewhere start() does nothing and the other calls do nothing.
namespace GiveBackWatch {

// Forks the watcher; false if it could not be started (the panel works without it). Call once,
// before the program starts threads, after SIGPIPE is ignored (surviveClosedPipes()).
bool start();
// Whether start() started a watcher in this process.
bool isWatching();

// The backend took this interface from the serial driver, and gave it back again. Nothing
// when no watcher runs. Safe from any thread; never waits (a line the pipe cannot take now,
// from a watcher that was stopped, is dropped).
void taken(int bus, int address, int interface);
void givenBack(int bus, int address, int interface);

// What the watcher does when the pipe ends, for one interface: waits (up to timeoutMs) until
// the kernel has released the claim of the process that ended, then binds the kernel's
// driver to the interface. True when the driver is bound.
bool giveBackAfterEnd(int bus, int address, int interface, int timeoutMs);

} // namespace GiveBackWatch

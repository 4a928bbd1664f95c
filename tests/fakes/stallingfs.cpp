// SPDX-License-Identifier: MIT
// stalling_fs MOUNTPOINT: a FUSE file system that stands in for a server that stopped
// answering, and for a /proc that is slow to read. A process of its own holds one of its files
// open, as any program on the machine may hold a file of a stalled sshfs or NFS mount:
//   /held               a file the holder keeps open; once "ready" is printed, every
//                       request for its attributes waits for ever (stat() never returns)
//   /proc/<pid>/fd/0    Processes entries like /proc's, each descriptor a link whose reading
//                       takes LinkDelay
// Prints "ready <holder's pid>" on stdout once mounted, then serves until stdin is closed or
// SIGTERM comes (also sent when the process that started it ends), unmounts lazily and ends.
// A waiting request is answered with an error by the kernel once the file system has gone.
// Prints why on stderr and ends with 2 where it cannot mount (no /dev/fuse, no fusermount3).

#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

constexpr int Processes = 2000;
constexpr auto LinkDelay = std::chrono::milliseconds(10);
constexpr char LinkTarget[] = "/nowhere/log.txt";

std::atomic<bool> g_stalled = false;

// The pid of "/proc/<pid>" or "/proc/<pid>/...", with what follows it; 0 for no such entry.
int pidIn(std::string_view path, std::string_view &rest) {
    constexpr std::string_view Proc = "/proc/";
    if (!path.starts_with(Proc))
        return 0;
    path.remove_prefix(Proc.size());
    int pid = 0;
    std::size_t digits = 0;
    while (digits < path.size() && path[digits] >= '0' && path[digits] <= '9' && pid < Processes)
        pid = pid * 10 + (path[digits++] - '0');
    if (digits == 0 || pid < 1 || pid > Processes)
        return 0;
    rest = path.substr(digits);
    return pid;
}

enum class Entry { None, Directory, File, Link };

Entry entryAt(std::string_view path) {
    if (path == "/" || path == "/proc")
        return Entry::Directory;
    if (path == "/held")
        return Entry::File;
    std::string_view rest;
    if (pidIn(path, rest) == 0)
        return Entry::None;
    if (rest.empty() || rest == "/fd")
        return Entry::Directory;
    if (rest == "/fd/0")
        return Entry::Link;
    return Entry::None;
}

int getAttributes(const char *path, struct stat *status, fuse_file_info *) {
    const std::string_view name(path);
    if (name == "/held" && g_stalled) {
        // The server has stopped answering.
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    *status = {};
    switch (entryAt(name)) {
    case Entry::None:
        return -ENOENT;
    case Entry::Directory:
        status->st_mode = S_IFDIR | 0755;
        status->st_nlink = 2;
        return 0;
    case Entry::File:
        status->st_mode = S_IFREG | 0644;
        status->st_nlink = 1;
        return 0;
    case Entry::Link:
        status->st_mode = S_IFLNK | 0777;
        status->st_nlink = 1;
        status->st_size = off_t(sizeof LinkTarget - 1);
        return 0;
    }
    return -ENOENT;
}

int readLink(const char *path, char *buffer, std::size_t size) {
    if (entryAt(path) != Entry::Link)
        return -EINVAL;
    std::this_thread::sleep_for(LinkDelay);
    std::snprintf(buffer, size, "%s", LinkTarget);
    return 0;
}

int readDirectory(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *,
                  fuse_readdir_flags) {
    const std::string_view name(path);
    if (entryAt(name) != Entry::Directory)
        return -ENOTDIR;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags(0));
    std::string_view rest;
    if (name == "/") {
        fill(buffer, "held", nullptr, 0, fuse_fill_dir_flags(0));
        fill(buffer, "proc", nullptr, 0, fuse_fill_dir_flags(0));
    } else if (name == "/proc") {
        for (int pid = 1; pid <= Processes; ++pid)
            fill(buffer, std::to_string(pid).c_str(), nullptr, 0, fuse_fill_dir_flags(0));
    } else if (pidIn(name, rest) != 0 && rest.empty()) {
        fill(buffer, "fd", nullptr, 0, fuse_fill_dir_flags(0));
    } else {
        fill(buffer, "0", nullptr, 0, fuse_fill_dir_flags(0));
    }
    return 0;
}

int openFile(const char *path, fuse_file_info *) {
    return entryAt(path) == Entry::File ? 0 : -ENOENT;
}

int readFile(const char *, char *, std::size_t, off_t, fuse_file_info *) {
    return 0;
}

void *initialise(fuse_conn_info *, fuse_config *config) {
    // Every stat() asks the file system, as with a network file system's own checks.
    config->attr_timeout = 0;
    config->entry_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stalling_fs MOUNTPOINT\n");
        return 2;
    }
    const char *mountpoint = argv[1];
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The end is asked for on stdin or by a signal, read here; the threads leave them alone.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    const int signals = signalfd(-1, &ending, SFD_CLOEXEC);

    fuse_operations operations{};
    operations.getattr = &getAttributes;
    operations.readlink = &readLink;
    operations.readdir = &readDirectory;
    operations.open = &openFile;
    operations.read = &readFile;
    operations.init = &initialise;
    char program[] = "stalling_fs";
    char *arguments[] = {program, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, arguments);
    fuse *fs = fuse_new(&args, &operations, sizeof operations, nullptr);
    if (!fs || fuse_mount(fs, mountpoint) != 0) {
        std::fprintf(stderr, "stalling_fs: cannot mount a FUSE file system on %s\n", mountpoint);
        return 2;
    }
    std::thread([fs] { fuse_loop_mt(fs, 0); }).detach();

    // The holder is a process of its own: one that held a file of its own mount could not
    // end when killed, its last close waiting for an answer from itself.
    const std::string held = std::string(mountpoint) + "/held";
    int opened[2];
    if (pipe2(opened, O_CLOEXEC) != 0) {
        fuse_unmount(fs);
        _exit(2);
    }
    const pid_t holder = fork();
    if (holder == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const char result = ::open(held.c_str(), O_RDONLY | O_CLOEXEC) >= 0 ? 'y' : 'n';
        if (::write(opened[1], &result, 1) != 1 || result != 'y')
            _exit(2);
        for (;;)
            pause();
    }
    char result = 'n';
    if (holder < 0 || ::read(opened[0], &result, 1) != 1 || result != 'y') {
        std::fprintf(stderr, "stalling_fs: cannot hold %s open\n", held.c_str());
        fuse_unmount(fs);
        _exit(2);
    }
    g_stalled = true;
    std::printf("ready %d\n", int(holder));
    std::fflush(stdout);

    pollfd waited[] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}};
    for (;;) {
        if (::poll(waited, 2, -1) < 0 && errno == EINTR)
            continue;
        if (waited[1].revents != 0)
            break;
        char ignored[64];
        if (waited[0].revents != 0 && ::read(STDIN_FILENO, ignored, sizeof ignored) <= 0)
            break;
    }
    // The holder's last close is answered while the file system still runs; the unmount is
    // lazy, and a request still waiting gets an error once this process has gone.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    fuse_unmount(fs);
    _exit(0);
}

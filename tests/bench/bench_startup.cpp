// SPDX-License-Identifier: MIT
// Start-up time and resident memory of the panel against a plain Qt window and against Qt's
// floor for the panel's window (the same stock widgets and nothing else): all started in turn
// on the offscreen platform, each timed from the spawn to the line it prints after its first
// paint.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Spawns five command lines in turn, times each from the spawn to the first newline on its stdout,
// and compares the medians of those times and of the memory figures the children print. After a
// warm-up round, main goes through the whole list once per run, so a slow drift of the machine
// falls on all programs alike. runOnce fills one Sample per spawn and median reduces the samples
// of one program. The programs list, the enum of indices and the arrays ms and kib share one order
// and must change together. A failed run ends the benchmark with exit code 1.
extern char **environ;

namespace {

// rssKib is -1 when the line has no memory figure.
struct Sample {
    double milliseconds = 0;
    long rssKib = 0;
};

// Returns false when the pipe or the spawn fails or the output ends before a newline; sample is
// then left untouched. The child's exit status plays no part.
bool runOnce(const std::vector<std::string> &command, Sample &sample) {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The pointers borrow the strings in command, so command must outlive the spawn. The list has
    // to end in a null pointer.
    std::vector<char *> argv;
    for (const std::string &part : command)
        argv.push_back(const_cast<char *>(part.c_str()));
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds its own copy of the write end, read never reports end of file, and a
    // child that exits without printing would hang the loop below.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    std::string output;
    char buffer[256];
    bool painted = false;
    // The line may arrive in pieces, so the search runs over everything collected so far.
    while (!painted) {
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        output.append(buffer, std::size_t(got));
        painted = output.find('\n') != std::string::npos;
    }
    const auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    // The clock has already stopped, so the child's shutdown is not measured. Waiting for it keeps
    // it from overlapping the next run and leaves no zombie.
    waitpid(pid, &status, 0);
    if (!painted)
        return false;
    sample.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    const std::size_t at = output.find("rss_kib=");
    // The 8 skips the length of "rss_kib=", and atol stops at the newline: "rss_kib=51200" gives
    // 51200.
    sample.rssKib = at == std::string::npos ? -1 : std::atol(output.c_str() + at + 8);
    return true;
}

// Takes a copy, so the caller's order survives the sort. The values must not be empty. An even
// count gives the mean of the middle two, cut to a whole number for long: 10 and 13 give 11.
template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char **argv) {
    // atoi gives 0 for text that is no number; raising it to 1 keeps median from getting an empty
    // list.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    // Replaces any value already set; the children inherit it through environ.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The panel with its simulated modules and their view, and on its default driver alone.
    const std::vector<std::vector<std::string>> programs = {
        {BENCH_PANEL, "--driver", "simulated"}, {BENCH_PANEL},         {BENCH_MINIMAL_WINDOW},
        {BENCH_MINIMAL_WINDOW, "--label"},      {BENCH_STARTUP_FLOOR},
    };
    enum { Panel, PanelDefault, Minimal, Label, Floor };

    // One run of each first, so that all start from a warm file cache.
    for (const auto &program : programs) {
        Sample warmUp;
        if (!runOnce(program, warmUp)) {
            std::fprintf(stderr, "bench_startup: %s did not report its first paint\n",
                         program.front().c_str());
            return 1;
        }
    }
    std::vector<std::vector<double>> times(programs.size());
    std::vector<std::vector<long>> rss(programs.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t index = 0; index < programs.size(); ++index) {
            Sample sample;
            if (!runOnce(programs[index], sample)) {
                std::fprintf(stderr, "bench_startup: run %d of %s failed\n", run,
                             programs[index].front().c_str());
                return 1;
            }
            times[index].push_back(sample.milliseconds);
            rss[index].push_back(sample.rssKib);
        }
    }
    double ms[5];
    long kib[5];
    for (std::size_t index = 0; index < programs.size(); ++index) {
        ms[index] = median(times[index]);
        kib[index] = median(rss[index]);
    }
    std::printf("%-26s %10s %10s %10s %14s %10s\n", "start-up, median of runs", "panel", "default",
                "minimal", "minimal+label", "floor");
    std::printf("%-26s %10d %10d %10d %14d %10d\n", "runs (interleaved)", runs, runs, runs, runs,
                runs);
    std::printf("%-26s %10.1f %10.1f %10.1f %14.1f %10.1f\n", "first paint (ms)", ms[Panel],
                ms[PanelDefault], ms[Minimal], ms[Label], ms[Floor]);
    std::printf("%-26s %10ld %10ld %10ld %14ld %10ld\n", "resident memory (KiB)", kib[Panel],
                kib[PanelDefault], kib[Minimal], kib[Label], kib[Floor]);
    std::printf("(panel: --driver simulated with the virtual module view; default: the default "
                "driver, no view;\n floor: the same 33 stock widgets with the same geometry, "
                "style and font, nothing else)\n");
    // Against a bare window the ratio is for information: the floor below is the target.
    std::printf("startup-ratio: %.3f (information; %.3f against a window with one label)\n",
                ms[Panel] / ms[Minimal], ms[Panel] / ms[Label]);
    std::printf("memory-overhead: %.2f MiB (target <= 4 MiB; %.2f MiB against a window with "
                "one label)\n",
                double(kib[Panel] - kib[Minimal]) / 1024.0,
                double(kib[Panel] - kib[Label]) / 1024.0);
    std::printf("startup-floor-ratio: %.3f (target <= 1.10)\n", ms[PanelDefault] / ms[Floor]);
    std::printf("memory-floor-overhead: %.2f MiB (ratio %.3f)\n",
                double(kib[PanelDefault] - kib[Floor]) / 1024.0,
                double(kib[PanelDefault]) / double(kib[Floor]));
    return 0;
}

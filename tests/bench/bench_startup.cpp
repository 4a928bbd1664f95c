// Start-up time and resident memory of the panel against a plain Qt window: both started in
// turn on the offscreen platform, each timed from the spawn to the line it prints after its
// first paint.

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

extern char **environ;

namespace {

struct Sample {
    double milliseconds = 0;
    long rssKib = 0;
};

bool runOnce(const std::vector<std::string> &command, Sample &sample) {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (const std::string &part : command)
        argv.push_back(const_cast<char *>(part.c_str()));
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    std::string output;
    char buffer[256];
    bool painted = false;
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
    waitpid(pid, &status, 0);
    if (!painted)
        return false;
    sample.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    const std::size_t at = output.find("rss_kib=");
    sample.rssKib = at == std::string::npos ? -1 : std::atol(output.c_str() + at + 8);
    return true;
}

template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PANEL MINIMAL [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 21;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ORVANT_PANEL_STARTUP_PROBE", "1", 1);
    const std::vector<std::string> panel = {argv[1], "--driver", "simulated"};
    const std::vector<std::string> minimal = {argv[2]};
    const std::vector<std::string> label = {argv[2], "--label"};

    // One run of each first, so that all start from a warm file cache.
    Sample warmUp;
    if (!runOnce(panel, warmUp) || !runOnce(minimal, warmUp) || !runOnce(label, warmUp)) {
        std::fprintf(stderr, "bench_startup: a program did not report its first paint\n");
        return 1;
    }
    std::vector<double> panelTimes, minimalTimes, labelTimes;
    std::vector<long> panelRss, minimalRss, labelRss;
    for (int run = 0; run < runs; ++run) {
        Sample a, b, c;
        if (!runOnce(panel, a) || !runOnce(minimal, b) || !runOnce(label, c)) {
            std::fprintf(stderr, "bench_startup: run %d failed\n", run);
            return 1;
        }
        panelTimes.push_back(a.milliseconds);
        minimalTimes.push_back(b.milliseconds);
        labelTimes.push_back(c.milliseconds);
        panelRss.push_back(a.rssKib);
        minimalRss.push_back(b.rssKib);
        labelRss.push_back(c.rssKib);
    }
    const double panelMs = median(panelTimes);
    const double minimalMs = median(minimalTimes);
    const double labelMs = median(labelTimes);
    const long panelKib = median(panelRss);
    const long minimalKib = median(minimalRss);
    const long labelKib = median(labelRss);
    std::printf("%-26s %10s %10s %14s\n", "start-up, median of runs", "panel", "minimal",
                "minimal+label");
    std::printf("%-26s %10d %10d %14d\n", "runs (interleaved)", runs, runs, runs);
    std::printf("%-26s %10.1f %10.1f %14.1f\n", "first paint (ms)", panelMs, minimalMs, labelMs);
    std::printf("%-26s %10ld %10ld %14ld\n", "resident memory (KiB)", panelKib, minimalKib,
                labelKib);
    std::printf("startup-ratio: %.3f (target <= 1.10; %.3f against a window with one label)\n",
                panelMs / minimalMs, panelMs / labelMs);
    std::printf("memory-overhead: %.2f MiB (target <= 4 MiB; %.2f MiB against a window with "
                "one label)\n",
                double(panelKib - minimalKib) / 1024.0, double(panelKib - labelKib) / 1024.0);
    return 0;
}

#pragma once

// What the benchmarks share: timing a step over several runs, running a command with its output
// thrown away (and its peak memory), and the process's own peak resident memory.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::bench {

struct Timing {
    double best = 0;   // ms
    double median = 0; // ms
};

// Runs `once` `runs` times (after `before`, which is not timed) and keeps the best and the
// median time. A run that fails ends the benchmark.
inline Timing measure(int runs, const std::function<bool()>& once, const std::function<void()>& before = {}) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        QElapsedTimer timer;
        timer.start();
        if (!once()) {
            std::fprintf(stderr, "run failed\n");
            std::exit(1);
        }
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

// Runs the program with its output thrown away and waits for it, as a shell would: spawned
// directly, so that a whole process is timed with no more around it than around wc. Returns the
// child's peak resident memory in MB, or -1 when it could not run or ended otherwise than with
// expectedExit.
inline double runToNullPeakMb(const QString& program, const QStringList& arguments, int expectedExit = 0) {
    std::vector<QByteArray> args{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        args.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != expectedExit)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

inline bool runToNull(const QString& program, const QStringList& arguments, int expectedExit = 0) {
    return runToNullPeakMb(program, arguments, expectedExit) >= 0;
}

// The process's peak resident memory so far, in MB: VmHWM of /proc/self/status, or ru_maxrss.
inline double peakResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace velmora::bench

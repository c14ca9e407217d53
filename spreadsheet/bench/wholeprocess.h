#pragma once

// The benchmarks' whole-process measuring: a reading run that prints its
// cells and peak memory, a child process timed from fork to exit, and the
// minimum and median of the runs.

#include "xlsreader.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// Peak resident memory of this process (kB). Taken inside the process: the
// operating system's figure for a child counts the parent's memory it was
// forked from.
inline long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// One reading run: open, every cell as text, print the cells, characters
// and peak memory.
inline int readMode(const QString &path)
{
    xls::Reader reader;
    if (!reader.open(path)) {
        std::fprintf(stderr, "%s\n", qPrintable(reader.errorString()));
        return 1;
    }
    qint64 cells = 0;
    qint64 chars = 0;
    for (int r = 1; r <= reader.rowCount(); ++r)
        for (int c = 1; c <= reader.columnCount(); ++c) {
            chars += reader.text(r, c).size();
            ++cells;
        }
    std::printf("%lld %lld %ld\n", cells, chars, peakKb());
    return 0;
}

struct Sample
{
    double seconds = 0;
    double peakMb = 0; // the process's peak resident memory, as it printed last
    bool ok = false;
};

// Runs a command as a whole process; it prints its peak memory (kB) as the
// last word of its output.
inline Sample runProcess(const QStringList &command)
{
    std::vector<QByteArray> args;
    for (const QString &a : command)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return Sample();
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    QByteArray out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, n);
    close(fds[0]);
    int status = 0;
    Sample s;
    if (child > 0 && waitpid(child, &status, 0) == child) {
        s.seconds = clock.nsecsElapsed() / 1e9;
        s.peakMb = out.trimmed().split(' ').last().toDouble() / 1024.0;
        s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return s;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty()      ? 0
           : v.size() % 2 ? v[v.size() / 2]
                          : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline double minimum(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

struct Figures
{
    std::vector<double> seconds;
    std::vector<double> peakMb;
    bool ok = true;
    void add(const Sample &s)
    {
        seconds.push_back(s.seconds);
        peakMb.push_back(s.peakMb);
        ok = ok && s.ok;
    }
    void print(const char *what) const
    {
        std::printf("  %-34s time min %6.3f s, median %6.3f s; peak memory median %6.1f MB%s\n",
                    what, minimum(seconds), median(seconds), median(peakMb),
                    ok ? "" : "  (A RUN FAILED)");
    }
};

} // namespace bench

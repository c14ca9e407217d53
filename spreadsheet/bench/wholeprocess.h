#pragma once

// The benchmarks' whole-process measuring: a reading run that prints its
// cells and peak memory, a child process timed from fork to exit, and the
// minimum and median of the runs; the list both benchmarks write and read.

#include "xlsreader.h"
#include "xlswriter.h"

#include <QByteArray>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTextStream>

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

// The benchmarks' list: 10 columns of texts, numbers and dates, and its CSV.
inline const QString kPython = QStringLiteral("/usr/bin/python3");

struct Timed
{
    bool ok = false;
    double seconds = 0; // wall clock of the whole command
    QString output;
};

inline Timed runTimed(const QString &program, const QStringList &args)
{
    QElapsedTimer clock;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    clock.start();
    p.start(program, args);
    Timed t;
    t.ok = p.waitForStarted(20000) && p.waitForFinished(30 * 60 * 1000) &&
           p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    t.seconds = clock.nsecsElapsed() / 1e9;
    t.output = QString::fromUtf8(p.readAll()).trimmed();
    return t;
}

inline xls::Sheet makeData(int rows)
{
    const QStringList names = {QStringLiteral("Çağrı Işık"), QStringLiteral("Ayşe Öztürk"),
                               QStringLiteral("Mehmet Şahin"), QStringLiteral("İpek Güneş"),
                               QStringLiteral("Oğuz Kılıç")};
    const QStringList cities = {QStringLiteral("İstanbul"), QStringLiteral("Ankara"),
                                QStringLiteral("İzmir"),    QStringLiteral("Eskişehir"),
                                QStringLiteral("Muğla"),    QStringLiteral("Çanakkale")};
    xls::Sheet s;
    s.captions = {QStringLiteral("Plaka"),         QStringLiteral("Sürücü"),
                  QStringLiteral("Model yılı"),    QStringLiteral("Yakıt (lt)"),
                  QStringLiteral("Muayene"),       QStringLiteral("Şehir"),
                  QStringLiteral("Kilometre"),     QStringLiteral("Tutar"),
                  QStringLiteral("Sigorta bitiş"), QStringLiteral("Not")};
    s.rows.reserve(size_t(rows));
    const QDate base(2020, 1, 1); // the two date columns run to 2031
    for (int i = 0; i < rows; ++i) {
        s.rows.push_back(
            {QStringLiteral("%1 ABC %2").arg(1 + i % 81, 2, 10, QLatin1Char('0')).arg(i),
             names[i % names.size()], 1995 + i % 30, 20.5 + (i % 400) * 0.25,
             base.addDays(i % 4383), cities[i % cities.size()], 1000 + i * 37, (i % 10000) * 1.15,
             base.addDays(365 + i % 4018), QStringLiteral("Not %1").arg(i % 1000)});
    }
    return s;
}

inline QString csvField(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    QString s = v.toString();
    if (s.contains(u',') || s.contains(u'"'))
        s = u'"' + s.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return s;
}

inline bool writeCsv(const QString &path, const xls::Sheet &s)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&f);
    out << s.captions.join(u',') << '\n';
    for (const auto &row : s.rows) {
        QStringList fields;
        for (const QVariant &v : row)
            fields << csvField(v);
        out << fields.join(u',') << '\n';
    }
    return true;
}

} // namespace bench

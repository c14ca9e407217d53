// Speed of the .xlsx writer and of the .xlsx and .ods readers next to
// openpyxl and LibreOffice.
//
// Makes 65,000 rows by 10 columns of mixed text, numbers and two date
// columns, writes them with xls::XlsxWriter and, from the same rows as CSV,
// with openpyxl's write-only workbook (its writing time alone, Python already
// started). Then reads our file and openpyxl's, whole process against whole
// process: this program in its reading mode (open, every cell as text, exit)
// and openpyxl in read-only mode (start Python, open, every value, exit), in
// turns. LibreOffice turns our file into .ods once; that .ods is read by this
// program and converted to CSV by LibreOffice (warm profile), in turns.
// Prints the minimum and median time and peak memory of each, and ratios.
//
// Targets: writing at least 5 times faster than openpyxl; reading .xlsx in
// at most half of openpyxl's time. Exit status 0 when met, 2 otherwise.
//
// usage: xlsxbench [rows] [work folder]
//        xlsxbench read FILE      (one reading run; prints the cells seen)

#include "wholeprocess.h"
#include "xlsreader.h"
#include "xlsxwriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace bench;

// This program and another reader on one file, in turns; the ratio of the
// medians of pairs.
double compareReading(const QString &what, const QString &file, const QStringList &ours,
                      const QStringList &theirs, const char *theirName, int runs)
{
    const double fileMb = QFileInfo(file).size() / (1024.0 * 1024.0);
    std::printf("\nReading %s (%.1f MB), every cell, %d runs each in turns\n", qPrintable(what),
                fileMb, runs);
    Figures a;
    Figures b;
    std::vector<double> ratios;
    runProcess(ours); // warm the file cache
    for (int i = 0; i < runs; ++i) {
        const Sample x = runProcess(ours);
        const Sample y = runProcess(theirs);
        a.add(x);
        b.add(y);
        if (y.seconds > 0)
            ratios.push_back(x.seconds / y.seconds);
    }
    a.print("xls::Reader (this program)");
    b.print(theirName);
    const double ratio = median(ratios);
    std::printf("  time ours / theirs, median of pairs: %.2f\n", ratio);
    return a.ok && b.ok ? ratio : 1e9;
}

// LibreOffice as a whole process that prints no memory figure: a wrapper
// would count the shell; its time is what counts here.
Sample runSoffice(const QStringList &args)
{
    QElapsedTimer clock;
    clock.start();
    QProcess p;
    p.start(QStringLiteral("soffice"), args);
    Sample s;
    s.ok = p.waitForStarted(20000) && p.waitForFinished(600000) && p.exitCode() == 0;
    s.seconds = clock.nsecsElapsed() / 1e9;
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "read")
        return readMode(QString::fromLocal8Bit(argv[2]));
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 65000;
    QTemporaryDir tmp;
    const QString work = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    QDir().mkpath(work);
    const QString scripts = QStringLiteral(XLS_BENCH_SCRIPTS);
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("xlsx benchmark: %d rows x 10 columns (text, whole and decimal numbers, dates)\n",
                rows);
    const xls::Sheet data = makeData(rows);

    // Writing: ours five times, openpyxl three times.
    const QString ours = work + QStringLiteral("/ours.xlsx");
    std::vector<double> oursWrite;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        xls::XlsxWriter writer;
        if (!writer.write(ours, data)) {
            std::printf("writer failed: %s\n", qPrintable(writer.errorString()));
            return 1;
        }
        oursWrite.push_back(clock.nsecsElapsed() / 1e9);
    }
    const QString csv = work + QStringLiteral("/data.csv");
    if (!writeCsv(csv, data)) {
        std::printf("cannot write %s\n", qPrintable(csv));
        return 1;
    }
    const QString theirs = work + QStringLiteral("/openpyxl.xlsx");
    std::vector<double> openpyxlWrite;
    for (int i = 0; i < 3; ++i) {
        const Timed t = runTimed(kPython, {scripts + QStringLiteral("/openpyxl_bench.py"),
                                           QStringLiteral("write"), csv, theirs});
        if (!t.ok) {
            std::printf("openpyxl failed: %s\n", qPrintable(t.output));
            return 1;
        }
        openpyxlWrite.push_back(t.output.toDouble());
    }
    std::printf("\nWriting\n");
    std::printf("  %-34s time min %6.3f s, median %6.3f s; %lld KB\n", "xls::XlsxWriter",
                minimum(oursWrite), median(oursWrite), QFileInfo(ours).size() / 1024);
    std::printf("  %-34s time min %6.3f s, median %6.3f s; %lld KB\n", "openpyxl write-only",
                minimum(openpyxlWrite), median(openpyxlWrite), QFileInfo(theirs).size() / 1024);
    const double writeRatio = median(openpyxlWrite) / median(oursWrite);
    std::printf("  openpyxl / ours, medians: %.1fx (target at least 5)\n", writeRatio);

    // Reading .xlsx
    const QString py = scripts + QStringLiteral("/openpyxl_bench.py");
    const double r1 = compareReading(
        QStringLiteral("our .xlsx"), ours, {self, QStringLiteral("read"), ours},
        {kPython, py, QStringLiteral("read"), ours}, "openpyxl read-only (python3)", 5);
    const double r2 = compareReading(
        QStringLiteral("openpyxl's .xlsx"), theirs, {self, QStringLiteral("read"), theirs},
        {kPython, py, QStringLiteral("read"), theirs}, "openpyxl read-only (python3)", 5);

    // Reading .ods against LibreOffice's own conversion to CSV.
    const QString profile = QUrl::fromLocalFile(work + QStringLiteral("/lo-profile")).toString();
    const QStringList lo = {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                            QStringLiteral("-env:UserInstallation=") + profile};
    runSoffice(lo + QStringList{QStringLiteral("--convert-to"), QStringLiteral("ods"),
                                QStringLiteral("--outdir"), work, ours});
    const QString ods = work + QStringLiteral("/ours.ods");
    if (!QFile::exists(ods)) {
        std::printf("LibreOffice made no .ods\n");
        return 1;
    }
    std::printf("\nReading %s (%.1f MB): ours (whole process) and LibreOffice's conversion to "
                "CSV (warm profile), 3 runs each in turns\n",
                qPrintable(QFileInfo(ods).fileName()), QFileInfo(ods).size() / 1048576.0);
    Figures oursOds;
    std::vector<double> loCsv;
    for (int i = 0; i < 3; ++i) {
        oursOds.add(runProcess({self, QStringLiteral("read"), ods}));
        const Sample s = runSoffice(
            lo + QStringList{QStringLiteral("--convert-to"), QStringLiteral("csv"),
                             QStringLiteral("--outdir"), work + QStringLiteral("/csv"), ods});
        if (s.ok)
            loCsv.push_back(s.seconds);
    }
    oursOds.print("xls::Reader (this program)");
    std::printf("  %-34s time min %6.3f s, median %6.3f s\n", "LibreOffice .ods -> CSV",
                minimum(loCsv), median(loCsv));
    std::printf("  LibreOffice / ours, medians: %.1fx\n", median(loCsv) / median(oursOds.seconds));

    const bool met = writeRatio >= 5 && r1 <= 0.5 && r2 <= 0.5;
    std::printf("\ntargets (write >= 5x, read <= 0.5x): %s\n", met ? "met" : "NOT MET");
    return met ? 0 : 2;
}

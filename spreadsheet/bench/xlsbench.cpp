// Speed of the .xls writer and reader next to xlwt, LibreOffice and xlrd.
//
// Makes 65,000 rows by 10 columns of mixed text, numbers and two date
// columns (2020-2031), writes them with xls::Writer, hands the same rows as
// CSV to xlwt (Python) and to LibreOffice. Then reads our file and xlwt's
// back, whole process against whole process: this program in its reading
// mode (open, every cell as text, exit) and xlrd (start Python, open, every
// cell, exit), in turns, several runs each; prints the minimum and median
// time and peak memory of each, and the ratios.
//
// Targets: writing at least 10 times faster than xlwt and LibreOffice;
// reading in at most half of xlrd's time, with memory under three times the
// file's size (the reader's own: peak memory above this program's start).
// Exit status 0 when all are met, 2 otherwise.
//
// usage: xlsbench [rows] [work folder]
//        xlsbench read FILE.xls      (one reading run; prints the cells seen)

#include "wholeprocess.h"
#include "xlsreader.h"
#include "xlswriter.h"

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

void line(const char *what, double seconds, const QString &note = QString())
{
    std::printf("  %-44s %9.3f s  %s\n", what, seconds, qPrintable(note));
}

// Our reader and xlrd on one file, in turns; returns whether the targets are
// met.
bool compareReading(const QString &self, const QString &file, const QString &scripts, int runs)
{
    const double fileMb = QFileInfo(file).size() / (1024.0 * 1024.0);
    std::printf("\nReading %s (%.1f MB), every cell, %d runs each in turns\n",
                qPrintable(QFileInfo(file).fileName()), fileMb, runs);
    Figures ours;
    Figures xlrd;
    Figures idle; // this program started without reading: its own memory
    std::vector<double> ratios;
    runProcess({self, QStringLiteral("read"), file}); // warm the file cache
    for (int i = 0; i < runs; ++i) {
        const Sample a = runProcess({self, QStringLiteral("read"), file});
        const Sample b = runProcess({kPython, scripts + QStringLiteral("/xlrd_read.py"), file});
        idle.add(runProcess({self, QStringLiteral("idle")}));
        ours.add(a);
        xlrd.add(b);
        if (b.seconds > 0)
            ratios.push_back(a.seconds / b.seconds);
    }
    ours.print("xls::Reader (this program)");
    xlrd.print("xlrd (python3)");
    const double ratio = median(ratios);
    const double ownMb = median(ours.peakMb) - median(idle.peakMb);
    std::printf("  time ours / xlrd, median of pairs: %.2f (target at most 0.5)\n", ratio);
    std::printf("  reader's own memory: %.1f MB above the idle program's %.1f MB = %.2f x the "
                "file (target under 3)\n",
                ownMb, median(idle.peakMb), ownMb / fileMb);
    return ours.ok && xlrd.ok && ratio <= 0.5 && ownMb < 3 * fileMb;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "idle") {
        std::printf("%ld\n", peakKb());
        return 0;
    }
    if (argc > 2 && QByteArray(argv[1]) == "read")
        return readMode(QString::fromLocal8Bit(argv[2]));
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 65000;
    QTemporaryDir tmp;
    const QString work = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    QDir().mkpath(work);
    const QString scripts = QStringLiteral(XLS_BENCH_SCRIPTS);

    std::printf("xls benchmark: %d rows x 10 columns (text, whole and decimal numbers, dates)\n",
                rows);
    const xls::Sheet data = makeData(rows);

    // Writing
    const QString ours = work + QStringLiteral("/ours.xls");
    QElapsedTimer clock;
    clock.start();
    xls::Writer writer;
    const bool written = writer.write(ours, data);
    const double oursWrite = clock.nsecsElapsed() / 1e9;
    if (!written) {
        std::printf("writer failed: %s\n", qPrintable(writer.errorString()));
        return 1;
    }

    const QString csv = work + QStringLiteral("/data.csv");
    if (!writeCsv(csv, data)) {
        std::printf("cannot write %s\n", qPrintable(csv));
        return 1;
    }
    const Timed xlwt = runTimed(kPython, {scripts + QStringLiteral("/xlwt_write.py"), csv,
                                          work + QStringLiteral("/xlwt.xls")});
    const double xlwtWrite = xlwt.output.toDouble();

    const QString profile = QUrl::fromLocalFile(work + QStringLiteral("/lo-profile")).toString();
    const QStringList soffice = {QStringLiteral("--headless"),
                                 QStringLiteral("--norestore"),
                                 QStringLiteral("-env:UserInstallation=") + profile,
                                 QStringLiteral("--convert-to"),
                                 QStringLiteral("xls:MS Excel 97"),
                                 QStringLiteral("--infilter=CSV:44,34,76,1"),
                                 QStringLiteral("--outdir"),
                                 work + QStringLiteral("/lo")};
    // A first run sets up the profile; only the second is timed.
    const QString warm = work + QStringLiteral("/warm.csv");
    QFile w(warm);
    if (w.open(QIODevice::WriteOnly))
        w.write("a,b\n1,2\n");
    w.close();
    runTimed(QStringLiteral("soffice"), soffice + QStringList{warm});
    const Timed lo = runTimed(QStringLiteral("soffice"), soffice + QStringList{csv});

    std::printf("\nWriting\n");
    line("xls::Writer", oursWrite,
         QStringLiteral("%1 KB, %2 sheet(s)")
             .arg(QFileInfo(ours).size() / 1024)
             .arg(writer.sheetCount()));
    if (xlwt.ok) {
        line("xlwt (writing only, Python started)", xlwtWrite,
             QStringLiteral("ratio %1x").arg(xlwtWrite / oursWrite, 0, 'f', 1));
        line("xlwt (whole script, CSV parse included)", xlwt.seconds);
    } else {
        std::printf("  xlwt failed: %s\n", qPrintable(xlwt.output));
    }
    if (lo.ok)
        line("LibreOffice CSV -> xls (warm profile)", lo.seconds,
             QStringLiteral("ratio %1x").arg(lo.seconds / oursWrite, 0, 'f', 1));
    else
        std::printf("  LibreOffice failed: %s\n", qPrintable(lo.output));
    const bool fastEnough =
        xlwt.ok && lo.ok && xlwtWrite >= 10 * oursWrite && lo.seconds >= 10 * oursWrite;
    std::printf("  at least 10x faster than both: %s\n", fastEnough ? "yes" : "NO");

    // Reading, whole process against whole process
    const QString self = QCoreApplication::applicationFilePath();
    bool readFastEnough = compareReading(self, ours, scripts, 7);
    if (xlwt.ok)
        readFastEnough =
            compareReading(self, work + QStringLiteral("/xlwt.xls"), scripts, 5) && readFastEnough;
    return fastEnough && readFastEnough ? 0 : 2;
}

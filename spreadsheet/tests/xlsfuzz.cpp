// Fuzzing of the workbook reader: every input must give a sheet or an error
// text, never a crash, a hang or memory out of proportion to the input.
//
// Two ways to run it:
//   * as it is built by default, a mutation loop of its own (the CTest run):
//         xlsfuzz [--seconds N] [--seed S] [file.xls ...]
//     It mutates workbooks made by our writer (and any files given) both as
//     whole files and as workbook streams in a sound container, under a
//     memory limit of 1 GB above its own size and 10 seconds per input. An
//     input that kills it is saved as xlsfuzz-crash.xls first.
//   * with libFuzzer (clang): configure a separate build folder with
//         -DCMAKE_CXX_COMPILER=clang++ -DORV_LIBFUZZER=ON
//     and run build/spreadsheet/tests/xlsfuzz -rss_limit_mb=1024 CORPUS_DIR.

#include "compoundfile.h"
#include "xlsreader.h"
#include "xlswriter.h"

#include <QBuffer>
#include <QDate>
#include <QFile>

#include <cstdlib>

#include <cstdint>
#include <cstdio>

namespace {

// Reads one input whole; true when it was read as a workbook.
bool readOne(const QByteArray &bytes)
{
    xls::Reader reader;
    if (!reader.read(bytes, QStringLiteral("fuzz.xls"))) {
        if (!reader.errorString().startsWith(QStringLiteral("Dosya okunamadı: fuzz.xls: ")))
            std::abort();
        return false;
    }
    qsizetype chars = 0;
    for (int r = 1; r <= reader.rowCount(); ++r)
        for (int c = 1; c <= reader.columnCount(); ++c)
            chars += reader.text(r, c).size();
    if (chars < 0)
        std::abort();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readOne(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}

#ifndef XLS_LIBFUZZER

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray containerOf(const QByteArray &stream)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    xls::cfb::writeSingleStream(b, QStringLiteral("Workbook"), stream);
    return b.data();
}

// Workbook streams of every kind of cell our writer makes, small and large
// (the mini stream and ordinary sectors), with texts over CONTINUE records.
QList<QByteArray> seedStreams()
{
    QList<QByteArray> out;
    xls::Sheet small;
    small.captions = {QStringLiteral("Plaka"), QStringLiteral("Tarih"), QStringLiteral("Saat")};
    small.rows = {{QStringLiteral("34 ABC 12"), QDate(2024, 2, 29), QTime(17, 45)},
                  {12.5, true, QDateTime(QDate(2100, 3, 1), QTime(1, 2, 3))},
                  {qQNaN(), -42, QStringLiteral("Işık")}};
    xls::Sheet large;
    large.captions = {QStringLiteral("Not"), QStringLiteral("Sayı")};
    for (int i = 0; i < 300; ++i)
        large.rows.push_back({QStringLiteral("Kayıt %1 ş").arg(i), i * 1.5});
    large.rows.push_back({QString(9000, u'ğ'), QStringLiteral("😀").repeated(3000)});
    for (const xls::Sheet *s : {&small, &large}) {
        QByteArray stream;
        xls::buildWorkbookStream(*s, &stream, nullptr);
        out << stream;
    }
    return out;
}

// Values that lengths, counts and sector numbers turn dangerous at.
const quint32 kInteresting[] = {0,          1,          2,          0x7F,       0x80,
                                0xFF,       0x100,      0x1000,     0x2020,     0x7FFF,
                                0x8000,     0xFFFF,     0x10000,    0x7FFFFFFF, 0x80000000,
                                0xFFFFFFFA, 0xFFFFFFFC, 0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFF};

QByteArray mutate(QByteArray b, const QList<QByteArray> &others, QRandomGenerator &random)
{
    const int steps = 1 + int(random.bounded(6));
    for (int k = 0; k < steps && !b.isEmpty(); ++k) {
        const qsizetype at = random.bounded(int(b.size()));
        switch (random.bounded(8)) {
        case 0:
        case 1:
            b[at] = char(b[at] ^ (1 << random.bounded(8)));
            break;
        case 2:
            b[at] = char(random.bounded(256));
            break;
        case 3: { // an interesting 16- or 32-bit value
            const quint32 v = kInteresting[random.bounded(int(std::size(kInteresting)))];
            const int width = random.bounded(2) ? 4 : 2;
            for (int i = 0; i < width && at + i < b.size(); ++i)
                b[at + i] = char(v >> (8 * i));
            break;
        }
        case 4:
            b.truncate(at);
            break;
        case 5: // a piece copied elsewhere
            b.insert(random.bounded(int(b.size())), b.mid(at, random.bounded(64)));
            break;
        case 6:
            b.remove(at, random.bounded(64));
            break;
        case 7: { // a piece of another input
            const QByteArray &o = others[random.bounded(int(others.size()))];
            if (!o.isEmpty()) {
                const qsizetype from = random.bounded(int(o.size()));
                b.replace(at, random.bounded(128), o.mid(from, random.bounded(128)));
            }
            break;
        }
        }
    }
    return b;
}

QByteArray g_current;

void saveAndDie(int sig)
{
    const char name[] = "xlsfuzz-crash.xls";
    const int fd = ::creat(name, 0644);
    if (fd >= 0) {
        ssize_t done = 0;
        while (done < g_current.size()) {
            const ssize_t n =
                ::write(fd, g_current.constData() + done, size_t(g_current.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fd);
    }
    const char msg[] = "xlsfuzz: the reader died on an input, saved as xlsfuzz-crash.xls\n";
    ssize_t ignored = ::write(2, msg, sizeof msg - 1);
    (void)ignored;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void limitMemory()
{
    long pages = 0;
    if (FILE *statm = fopen("/proc/self/statm", "r")) {
        if (fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        fclose(statm);
    }
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_AS, &r);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int seconds = 60;
    quint32 seed = 20240612;
    QList<QByteArray> files;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size()) {
            seconds = args[++i].toInt();
        } else if (args[i] == QLatin1String("--seed") && i + 1 < args.size()) {
            seed = args[++i].toUInt();
        } else {
            QFile f(args[i]);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "xlsfuzz: cannot read %s\n", qPrintable(args[i]));
                return 2;
            }
            files << f.readAll();
        }
    }

    const QList<QByteArray> streams = seedStreams();
    QList<QByteArray> seeds = files;
    for (const QByteArray &s : streams)
        seeds << containerOf(s);

    limitMemory();
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGALRM})
        std::signal(sig, saveAndDie);

    QRandomGenerator random(seed);
    QElapsedTimer clock;
    clock.start();
    qint64 runs = 0;
    qint64 opened = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        // Half the inputs are damaged files; the other half damaged workbook
        // streams in a sound container, which reach the record parser.
        if (random.bounded(2)) {
            g_current = mutate(seeds[random.bounded(int(seeds.size()))], seeds, random);
        } else {
            g_current =
                containerOf(mutate(streams[random.bounded(int(streams.size()))], streams, random));
        }
        alarm(10);
        if (readOne(g_current))
            ++opened;
        ++runs;
    }
    alarm(0);
    std::printf("xlsfuzz: %lld inputs in %d s, %lld read as workbooks, no crash, hang or "
                "runaway memory\n",
                runs, seconds, opened);
    return 0;
}

#endif

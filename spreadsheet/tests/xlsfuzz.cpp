// Fuzzing of the workbook reader (.xls, .xlsx and .ods): every input must
// give a sheet or an error text, never a crash, a hang or memory out of
// proportion to the input.
//
// Two ways to run it:
//   * as it is built by default, a mutation loop of its own (the CTest run):
//         xlsfuzz [--seconds N] [--seed S] [file ...]
//     Half the time goes to .xls: workbooks made by our writer (and any
//     files given) mutated as whole files and as workbook streams in a sound
//     container. The other half to .xlsx and .ods: whole packages mutated,
//     and packages rebuilt around one mutated XML part, so that the XML
//     reaches the parsers. Under a memory limit of 1 GB above its own size
//     and 10 seconds per input; an input that kills it is saved as
//     xlsfuzz-crash.xls first.
//   * with libFuzzer (clang): configure a separate build folder with
//         -DCMAKE_CXX_COMPILER=clang++ -DORV_LIBFUZZER=ON
//     and run build/spreadsheet/tests/xlsfuzz -rss_limit_mb=1024 CORPUS_DIR.

#include "compoundfile.h"
#include "xlsreader.h"
#include "xlswriter.h"
#include "xlsxwriter.h"
#include "ziparchive.h"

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

// The parts of a zip package, in order.
using Parts = QList<std::pair<QString, QByteArray>>;

QByteArray zipOf(const Parts &parts, int level)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    xls::zip::Writer w(b);
    for (const auto &[name, data] : parts)
        w.add(name, data, level);
    w.finish();
    return b.data();
}

Parts partsOf(const QByteArray &file)
{
    Parts out;
    xls::zip::Archive a;
    if (!a.open(file))
        return out;
    for (const QString &name : a.names()) {
        QByteArray data;
        if (a.read(name, &data))
            out.append({name, data});
    }
    return out;
}

// Packages: .xlsx files of our writer, one with shared strings, rich text
// and number formats as other programs write them, and an .ods with
// repeated rows and cells and every value type.
QList<Parts> seedPackages()
{
    QList<Parts> out;
    xls::Sheet sheet;
    sheet.captions = {QStringLiteral("Plaka"), QStringLiteral("Tarih"), QStringLiteral("Saat")};
    sheet.rows = {{QStringLiteral("34 ABC 12"), QDate(2024, 2, 29), QTime(17, 45)},
                  {12.5, true, QDateTime(QDate(2100, 3, 1), QTime(1, 2, 3))},
                  {qQNaN(), -42, QStringLiteral("Işık _x0001_ <&>")}};
    QByteArray file;
    QString error;
    xls::XlsxWriter::build(sheet, &file, &error);
    out << partsOf(file);

    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    out << Parts{
        {QStringLiteral("[Content_Types].xml"), "<Types/>"},
        {QStringLiteral("_rels/.rels"), "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                                            "officeDocument\" Target=\"xl/workbook.xml\"/>"
                                            "</Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         "<workbook " + ns +
             "><workbookPr date1904=\"1\"/><sheets><sheet name=\"A\" "
             "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
             "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
             rel +
             "sharedStrings\" Target=\"/xl/sharedStrings.xml\"/><Relationship "
             "Id=\"rId3\" Type=\"" +
             rel + "styles\" Target=\"styles.xml\"/></Relationships>"},
        {QStringLiteral("xl/sharedStrings.xml"),
         "<sst " + ns +
             "><si><t>Plaka</t></si><si><r><t>34 </t></r><r><rPr><b/></rPr><t>AB"
             "</t></r><rPh><t>x</t></rPh></si></sst>"},
        {QStringLiteral("xl/styles.xml"),
         "<styleSheet " + ns +
             "><numFmts><numFmt numFmtId=\"164\" formatCode=\"[h]:mm\"/>"
             "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
             "<xf numFmtId=\"164\"/></cellXfs></styleSheet>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<worksheet " + ns +
             "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
             "<c r=\"B1\" t=\"s\"><v>1</v></c><c s=\"1\"><v>45000</v></c>"
             "</row><row><c r=\"A2\" s=\"2\"><v>1.5</v></c><c t=\"b\"><v>1"
             "</v></c><c t=\"e\"><v>#N/A</v></c><c t=\"str\"><f>A1</f><v>x</v>"
             "</c><c t=\"d\"><v>2024-05-01T08:30:00</v></c><c t=\"inlineStr\">"
             "<is><t>iç</t></is></c></row></sheetData></worksheet>"}};

    const QByteArray odsNs = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                             "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                             "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"";
    out << Parts{
        {QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
        {QStringLiteral("META-INF/manifest.xml"), "<manifest/>"},
        {QStringLiteral("content.xml"),
         "<office:document-content " + odsNs +
             "><office:body><office:spreadsheet><table:table table:name=\"S\">"
             "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell "
             "office:value-type=\"string\" table:number-columns-repeated=\"2\"><text:p>a"
             "<text:s text:c=\"2\"/><text:span>b</text:span></text:p><text:p>c</text:p>"
             "</table:table-cell><table:table-cell office:value-type=\"float\" "
             "office:value=\"12.5\"/><table:table-cell office:value-type=\"date\" "
             "office:date-value=\"2024-05-01T08:30:00\"/><table:table-cell "
             "office:value-type=\"time\" office:time-value=\"PT36H30M00S\"/>"
             "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>"
             "<table:covered-table-cell table:number-columns-repeated=\"16000\"/>"
             "</table:table-row><table:table-row table:number-rows-repeated=\"1048570\">"
             "<table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
             "</table:table></office:spreadsheet></office:body></office:document-content>"}};
    return out;
}

// Texts that XML parts turn dangerous at, put into them by mutateXml().
const char *const kXmlPieces[] = {"r=\"1048577\"",
                                  "r=\"XFE1\"",
                                  "r=\"A0\"",
                                  "t=\"s\"",
                                  "t=\"d\"",
                                  "t=\"e\"",
                                  "s=\"99\"",
                                  "<v>99999</v>",
                                  "<v>1e308</v>",
                                  "<v>-1</v>",
                                  "<![CDATA[x]]>",
                                  "&amp;",
                                  "&#0;",
                                  "&x;",
                                  "<!DOCTYPE a [<!ENTITY x \"y\">]>",
                                  "table:number-columns-repeated=\"4000000000\"",
                                  "table:number-rows-repeated=\"99999999\"",
                                  "office:value-type=\"date\"",
                                  "office:date-value=\"x\"",
                                  "office:time-value=\"P99999999DT1H\"",
                                  "text:c=\"-5\"",
                                  "<row>",
                                  "</row>",
                                  "<c>",
                                  "</c>",
                                  "<table:table-row>",
                                  "<table:table-cell>"};

QByteArray mutateXml(QByteArray b, QRandomGenerator &random)
{
    const int steps = 1 + int(random.bounded(4));
    for (int k = 0; k < steps; ++k) {
        const qsizetype at = b.isEmpty() ? 0 : random.bounded(int(b.size()));
        const char *piece = kXmlPieces[random.bounded(int(std::size(kXmlPieces)))];
        if (random.bounded(2))
            b.insert(at, piece);
        else
            b.replace(at, random.bounded(24), piece);
    }
    return b;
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
    const QList<Parts> packages = seedPackages();
    QList<QByteArray> packageFiles;
    for (const Parts &p : packages)
        packageFiles << zipOf(p, 1);

    limitMemory();
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGALRM})
        std::signal(sig, saveAndDie);

    QRandomGenerator random(seed);
    QElapsedTimer clock;
    clock.start();
    qint64 runs = 0;
    qint64 opened = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        // .xls: damaged files, and damaged workbook streams in a sound
        // container, which reach the record parser. .xlsx and .ods: damaged
        // packages, and sound packages with one damaged part, which reach
        // the XML parsers.
        switch (random.bounded(4)) {
        case 0:
            g_current = mutate(seeds[random.bounded(int(seeds.size()))], seeds, random);
            break;
        case 1:
            g_current =
                containerOf(mutate(streams[random.bounded(int(streams.size()))], streams, random));
            break;
        case 2:
            g_current = mutate(packageFiles[random.bounded(int(packageFiles.size()))], packageFiles,
                               random);
            break;
        default: {
            Parts p = packages[random.bounded(int(packages.size()))];
            auto &part = p[random.bounded(int(p.size()))].second;
            part = random.bounded(2) ? mutateXml(part, random) : mutate(part, {part}, random);
            if (random.bounded(8) == 0) // a member gone
                p.removeAt(random.bounded(int(p.size())));
            g_current = zipOf(p, int(random.bounded(2)));
            break;
        }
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

// Our files in other programs, and other programs' files in our reader:
//   * every workbook the writer makes is read by xlrd and by LibreOffice
//     with the same values and types, dates as dates;
//   * workbooks made by xlwt, by LibreOffice (from CSV and from a flat ODF
//     file with number formats and formulas) and by our writer read back
//     through xls::Reader cell by cell as xlrd reads them, and with the
//     expected texts where xlrd cannot judge (dates before 1900, elapsed
//     times).
// The tools are required: a missing one fails the test. LibreOffice is slow
// to start, so each kind of conversion runs once over all files.

#include "xlsreader.h"
#include "xlswriter.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <map>

namespace {

// kScripts comes from the XLS_TEST_SCRIPTS macro the build defines.
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kScripts = QStringLiteral(XLS_TEST_SCRIPTS);

// exitCode stays -1 when the program did not start, timed out or crashed; output then holds the
// reason.
struct Run
{
    int exitCode = -1;
    QString output;
};

// Channels are merged so that output carries stderr too, for the failure messages. The default
// timeout is 300000 ms, five minutes.
Run run(const QString &program, const QStringList &args, int timeoutMs = 300000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(20000)) {
        r.output = program + QStringLiteral(": ") + p.errorString();
        return r;
    }
    if (!p.waitForFinished(timeoutMs)) {
        // After a kill the process is waited for so that it is reaped before QProcess is
        // destroyed.
        p.kill();
        p.waitForFinished();
        r.output = program + QStringLiteral(": zaman aşımı");
        return r;
    }
    // A crash counts as -1, so callers that test for 0 fail.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

// A cell as the clients should see it: kind and value as the dump scripts
// print them, and the text LibreOffice shows where the format matters.
struct Cell
{
    QString kind = QStringLiteral("empty");
    QString value;
    QString shown;
};

// Maps a value given to the writer onto what a dump should show for it. A null or otherwise
// unhandled QVariant, an empty string and an invalid date all stay "empty".
Cell expected(const QVariant &v)
{
    Cell c;
    switch (v.typeId()) {
    case QMetaType::QString:
        if (!v.toString().isEmpty()) {
            c.kind = QStringLiteral("text");
            c.value = v.toString();
        }
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Integers beyond 2^53 cannot be held exactly as a double and are expected as text:
        // (1<<53)+1 = 9007199254740993 becomes "9007199254740993", while 1<<53 itself stays a
        // number.
        if (v.typeId() == QMetaType::LongLong && std::llabs(v.toLongLong()) > (1LL << 53)) {
            c.kind = QStringLiteral("text");
            c.value = QString::number(v.toLongLong());
        } else {
            c.kind = QStringLiteral("number");
            // 17 significant digits keep the full double; sameNumber compares these values with a
            // tolerance.
            c.value = QString::number(d, 'g', 17);
        }
        break;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            break;
        // Dates before 1 March 1900 are expected as text; 28 February 1900 becomes "28.02.1900".
        if (d < QDate(1900, 3, 1)) {
            c.kind = QStringLiteral("text");
            c.value = d.toString(QStringLiteral("dd.MM.yyyy"));
        } else {
            c.kind = QStringLiteral("date");
            c.value = d.toString(Qt::ISODate);
            c.shown = d.toString(QStringLiteral("dd.MM.yyyy"));
        }
        break;
    }
    case QMetaType::QTime:
        c.kind = QStringLiteral("time");
        c.value = v.toTime().toString(QStringLiteral("HH:mm:ss"));
        c.shown = v.toTime().toString(QStringLiteral("HH:mm"));
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        c.kind = QStringLiteral("datetime");
        c.value = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        c.shown = dt.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        break;
    }
    default:
        break;
    }
    return c;
}

struct Case
{
    xls::Sheet sheet;
    bool checkAll = true; // compare every cell (else the first and last rows of each sheet)
};

// The worksheets a client should find: captions on top of every sheet and
// at most 65,535 rows under them.
QList<QList<QList<Cell>>> expectedSheets(const xls::Sheet &s)
{
    QList<QList<QList<Cell>>> sheets;
    const size_t per = s.captions.isEmpty() ? 65536 : 65535;
    size_t next = 0;
    do {
        QList<QList<Cell>> rows;
        if (!s.captions.isEmpty()) {
            QList<Cell> caps;
            for (const QString &c : s.captions)
                caps.append(expected(c));
            rows.append(caps);
        }
        // For the 65545-row fixture, sheet one takes rows 0–65534 and sheet two the remaining 10
        // under its own captions; next then reaches 131070 and the loop ends.
        for (size_t i = next; i < std::min(s.rows.size(), next + per); ++i) {
            QList<Cell> row;
            for (const QVariant &v : s.rows[i])
                row.append(expected(v));
            rows.append(row);
        }
        next += per;
        sheets.append(rows);
    } while (next < s.rows.size());
    return sheets;
}

bool sameNumber(const QString &a, const QString &b)
{
    const double x = a.toDouble();
    const double y = b.toDouble();
    // Exact equality is tried first; otherwise the numbers may differ by a relative 1e-14, enough
    // for the last bits lost when a value passes through another program's text output.
    return x == y || std::fabs(x - y) <= 1e-14 * std::max(std::fabs(x), std::fabs(y));
}

// Compares a dumped workbook with what it should hold; returns the first
// difference, or an empty string.
QString difference(const QJsonArray &got, const QList<QList<QList<Cell>>> &want, bool checkShown,
                   bool checkAll)
{
    if (got.size() != want.size())
        return QStringLiteral("%1 sheets, expected %2").arg(got.size()).arg(want.size());
    for (qsizetype s = 0; s < want.size(); ++s) {
        const QJsonObject sheet = got[s].toObject();
        // Sheets are expected to be named Sayfa1, Sayfa2 and so on, in order.
        if (sheet[QLatin1String("name")].toString() != QStringLiteral("Sayfa%1").arg(s + 1))
            return QStringLiteral("sheet %1 is named %2")
                .arg(s)
                .arg(sheet[QLatin1String("name")].toString());
        const QJsonArray rows = sheet[QLatin1String("rows")].toArray();
        auto rowIsEmpty = [](const QList<Cell> &r) {
            return std::all_of(r.begin(), r.end(),
                               [](const Cell &c) { return c.kind == QLatin1String("empty"); });
        };
        qsizetype wantRows = want[s].size();
        // Trailing empty rows of the expectation are dropped, since a dump ends at the last row
        // that holds something; empty rows in the middle stay.
        while (wantRows > 0 && rowIsEmpty(want[s][wantRows - 1]))
            --wantRows;
        if (rows.size() != wantRows)
            return QStringLiteral("sheet %1: %2 rows, expected %3")
                .arg(s)
                .arg(rows.size())
                .arg(wantRows);
        for (qsizetype r = 0; r < wantRows; ++r) {
            // Without checkAll only rows 0–2, the last three rows and every 997th row are
            // compared; with 65536 rows that is 0, 1, 2, 997, 1994, … and 65533–65535.
            if (!checkAll && r > 2 && r + 3 < wantRows && r % 997 != 0)
                continue;
            const QJsonArray cells = rows[r].toArray();
            // The wider of the two rows is walked: a missing expected cell defaults to "empty",
            // and a missing dumped cell gives an empty array, so extra cells on either side are
            // caught.
            const qsizetype width = std::max<qsizetype>(cells.size(), want[s][r].size());
            for (qsizetype c = 0; c < width; ++c) {
                const Cell w = want[s][r].value(c);
                const QJsonArray g = cells.at(c).toArray();
                // A dumped cell is [kind, value, shown].
                const QString kind = g.isEmpty() ? QStringLiteral("empty") : g[0].toString();
                const QString value = g.isEmpty() ? QString() : g[1].toString();
                const QString where =
                    QStringLiteral("sheet %1 row %2 column %3: ").arg(s + 1).arg(r + 1).arg(c + 1);
                if (kind != w.kind)
                    return where + QStringLiteral("%1 %2, expected %3 %4")
                                       .arg(kind, value.left(40), w.kind, w.value.left(40));
                const bool same =
                    kind == QLatin1String("number") ? sameNumber(value, w.value) : value == w.value;
                if (!same)
                    return where + QStringLiteral("'%1', expected '%2'")
                                       .arg(value.left(60), w.value.left(60));
                // The shown text is compared only when the dump has it and the expectation names
                // one.
                if (checkShown && !w.shown.isEmpty() && g[2].toString() != w.shown)
                    return where + QStringLiteral("shown as '%1', expected '%2'")
                                       .arg(g[2].toString(), w.shown);
            }
        }
    }
    return QString();
}

QString clockText(const QTime &t)
{
    // Seconds appear only when not zero: 17:45:00 gives "17:45", 23:59:59 gives "23:59:59".
    return t.toString(t.second() ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

// The text xls::Reader should give for a cell as xlrd dumped it ([kind,
// value, number format]); a null string where xlrd's reading is no guide:
// dates it refuses, elapsed times ("[h]:mm") which it takes for dates, and
// day 0 in a date format, which it takes for a time.
QString textFromXlrd(const QJsonArray &cell)
{
    const QString kind = cell.at(0).toString();
    const QString value = cell.at(1).toString();
    const QString format = cell.at(2).toString();
    if (kind == QLatin1String("baddate") || format.contains(QLatin1String("[h")) ||
        (kind == QLatin1String("time") && !format.contains(u'h', Qt::CaseInsensitive)))
        return QString();
    // An empty, non-null string means the reader must give empty text, as opposed to the null
    // returned above for cells not compared.
    if (kind == QLatin1String("empty"))
        return QLatin1String("");
    if (kind == QLatin1String("number"))
        return xls::formatNumber(value.toDouble());
    if (kind == QLatin1String("error")) {
        static const QHash<int, QString> names = {
            {0x00, "#BOŞ!"}, {0x07, "#SAYI/0!"}, {0x0F, "#DEĞER!"}, {0x17, "#BAŞV!"},
            {0x1D, "#AD?"},  {0x24, "#SAYI!"},   {0x2A, "#YOK"}};
        // Error codes without a name here are expected as "#HATA!".
        return names.value(value.toInt(), QStringLiteral("#HATA!"));
    }
    if (kind == QLatin1String("date"))
        return QDate::fromString(value, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
    if (kind == QLatin1String("datetime")) {
        const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
        return dt.date().toString(QStringLiteral("dd.MM.yyyy ")) + clockText(dt.time());
    }
    if (kind == QLatin1String("time"))
        return clockText(QTime::fromString(value, QStringLiteral("HH:mm:ss")));
    return value; // text, bool
}

QJsonObject readJson(const QString &path)
{
    // An unreadable file gives an empty object, so the later contains() checks fail with their own
    // message.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

// initTestCase builds every file and runs every external tool once; the other slots only compare
// against the JSON dumps kept in m_xlrd and m_lo. m_readers keeps one opened Reader per file
// across data rows.
class TestXlsClients : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writerFilesInXlrd_data() { writerCases(); }
    void writerFilesInXlrd();
    void writerFilesInLibreOffice_data() { writerCases(); }
    void writerFilesInLibreOffice();
    void largeFileUsesDifat();
    void readerReadsXlwt_data();
    void readerReadsXlwt();
    void readerReadsLibreOffice_data();
    void readerReadsLibreOffice();
    void readerMatchesXlrd_data();
    void readerMatchesXlrd();

private:
    void writerCases();
    QString soffice(const QStringList &args);
    QString cellFrom(const QString &file, int row, int column);

    QTemporaryDir m_dir;
    std::map<QString, Case> m_cases;
    QJsonObject m_xlrd;
    QJsonObject m_lo;
    std::map<QString, xls::Reader> m_readers;
};

QString TestXlsClients::soffice(const QStringList &args)
{
    // LibreOffice gets its own profile under the temporary directory, passed as a file URL,
    // instead of the user's profile.
    const QString profile =
        QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("lo-profile"))).toString();
    const Run r = run(QStringLiteral("soffice"),
                      QStringList{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                  QStringLiteral("-env:UserInstallation=") + profile} +
                          args);
    // Returns an empty string on success, else the program's output for the failure message.
    return r.exitCode == 0 ? QString() : r.output;
}

void TestXlsClients::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Both Python modules must import, or the test fails with the interpreter's output.
    const Run py = run(kPython, {QStringLiteral("-c"), QStringLiteral("import xlrd, xlwt")});
    QVERIFY2(py.exitCode == 0, qPrintable(QStringLiteral("python3-xlrd and python3-xlwt are "
                                                         "needed: ") +
                                          py.output));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(),
             "LibreOffice (soffice) is needed");

    // Workbooks from our writer.
    Case turkish;
    turkish.sheet.captions = {QStringLiteral("Ad Soyad"), QStringLiteral("Şehir"),
                              QStringLiteral("Not")};
    turkish.sheet.rows = {
        {QStringLiteral("Çağrı Işık"), QStringLiteral("İstanbul"), QStringLiteral("ğüşöçı ĞÜŞÖÇİ")},
        {QStringLiteral("Ayşe Öztürk"), QStringLiteral("Eskişehir"),
         QStringLiteral("satır\nikinci")},
        {QStringLiteral("  boşluklu  "), QStringLiteral("€ ™ «»"), QStringLiteral("😀 emoji")}};
    m_cases["turkish"] = turkish;

    Case numbers;
    numbers.sheet.captions = {QStringLiteral("Sayı")};
    // The integers sit on either side of 2^29 − 1 = 536870911 and −2^29 − 1 = −536870913, around
    // 2^31 and around 2^53, where expected() switches large integers to text.
    for (const QVariant &v :
         {QVariant(0), QVariant(-1), QVariant(1), QVariant(536870911), QVariant(536870912),
          QVariant(-536870913), QVariant(qlonglong(2147483648)), QVariant(1e15),
          QVariant(qlonglong(1) << 53), QVariant((qlonglong(1) << 53) + 1), QVariant(12.5),
          QVariant(-0.001), QVariant(0.1), QVariant(123456789.123), QVariant(1e-10),
          QVariant(1e100), QVariant(-1e-100)})
        numbers.sheet.rows.push_back({v});
    m_cases["numbers"] = numbers;

    Case dates;
    dates.sheet.captions = {QStringLiteral("Tarih"), QStringLiteral("Saat"),
                            QStringLiteral("Zaman")};
    // The dates straddle 1 March 1900, where expected() switches dates to text, and run up to
    // 31.12.9999.
    dates.sheet.rows = {
        {QDate(1900, 3, 1), QTime(0, 0), QDateTime(QDate(1900, 3, 1), QTime(0, 0, 1))},
        {QDate(1900, 2, 28), QTime(17, 45), QDateTime(QDate(2010, 12, 31), QTime(17, 45))},
        {QDate(1900, 1, 1), QTime(23, 59, 59), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
        {QDate(1899, 12, 31), QTime(12, 0, 30), QDateTime(QDate(1999, 12, 31), QTime(12, 0))},
        {QDate(2010, 12, 31), QTime(6, 5), QDateTime(QDate(2038, 1, 19), QTime(3, 14, 7))},
        {QDate(2024, 2, 29)},
        {QDate(9999, 12, 31)}};
    m_cases["dates"] = dates;

    Case empty;
    // An empty caption, a null QVariant, an invalid QDate and an empty row must all come out
    // empty.
    empty.sheet.captions = {QStringLiteral("A"), QString(), QStringLiteral("C")};
    empty.sheet.rows = {{1, QVariant(), 3},
                        {QString(), QStringLiteral("orta"), QDate()},
                        {},
                        {QVariant(), QVariant(), QStringLiteral("son")}};
    m_cases["empty"] = empty;

    Case longStrings;
    longStrings.sheet.captions = {QStringLiteral("Uzun")};
    longStrings.sheet.rows = {{QString(9000, u'a')},
                              {QString(5000, u'ş')},
                              {QString(20000, u'ş')},
                              {QString(32767, u'x')},
                              {QString(4000, u'a') + QString(4000, u'ğ')},
                              {QStringLiteral("kısa")}};
    m_cases["long strings"] = longStrings;

    Case many;
    many.sheet.captions = {QStringLiteral("Kayıt"), QStringLiteral("Şube")};
    // 20000 rows with only 37 distinct branch texts, so most strings repeat.
    for (int i = 0; i < 20000; ++i)
        many.sheet.rows.push_back(
            {QStringLiteral("Kayıt %1").arg(i), QStringLiteral("Şube %1").arg(i % 37)});
    m_cases["many strings"] = many;

    // Over 65,536 rows and over 7 MB: a second sheet, and DIFAT sectors.
    Case big;
    big.checkAll = false;
    big.sheet.captions = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                          QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")};
    big.sheet.rows.reserve(65545);
    // Row i column c holds i + c/8 + 0.5; 65545 rows is 65535 for the first sheet plus 10 for a
    // second.
    for (int i = 0; i < 65545; ++i) {
        std::vector<QVariant> row;
        for (int c = 0; c < 6; ++c)
            row.push_back(i + c / 8.0 + 0.5);
        big.sheet.rows.push_back(row);
    }
    m_cases["row limit"] = big;

    QDir(m_dir.path()).mkpath(QStringLiteral("writer"));
    QStringList files;
    for (const auto &[name, c] : m_cases) {
        const QString path =
            m_dir.filePath(QStringLiteral("writer/%1.xls").arg(QString(name).replace(u' ', u'_')));
        xls::Writer writer;
        QVERIFY2(writer.write(path, c.sheet), qPrintable(writer.errorString()));
        files << path;
    }

    const QString fods = m_dir.filePath(QStringLiteral("fods"));
    // All writer files go through one LibreOffice start; each comes out as fods/<base name>.fods,
    // the path lo_dump.py keys its results by.
    const QString lo = soffice(QStringList{QStringLiteral("--convert-to"), QStringLiteral("fods"),
                                           QStringLiteral("--outdir"), fods} +
                               files);
    QVERIFY2(lo.isEmpty(), qPrintable(lo));
    QStringList fodsFiles;
    for (const QString &f : files)
        fodsFiles << fods + u'/' + QFileInfo(f).completeBaseName() + QStringLiteral(".fods");
    const QString loJson = m_dir.filePath(QStringLiteral("lo.json"));
    const Run l =
        run(kPython, QStringList{kScripts + QStringLiteral("/lo_dump.py"), loJson} + fodsFiles);
    QVERIFY2(l.exitCode == 0, qPrintable(l.output));
    m_lo = readJson(loJson);

    // Workbooks from the other programs.
    const Run w = run(kPython, {kScripts + QStringLiteral("/xlwt_make.py"),
                                m_dir.filePath(QStringLiteral("xlwt.xls")),
                                m_dir.filePath(QStringLiteral("xlwt1904.xls"))});
    QVERIFY2(w.exitCode == 0, qPrintable(w.output));

    QDir(m_dir.path()).mkpath(QStringLiteral("csv"));
    const Run flat = run(kPython, {kScripts + QStringLiteral("/fods_make.py"),
                                   m_dir.filePath(QStringLiteral("csv/bicimler.fods"))});
    QVERIFY2(flat.exitCode == 0, qPrintable(flat.output));
    auto writeCsv = [&](const QString &name, const QString &text) {
        QFile f(m_dir.filePath(QStringLiteral("csv/") + name));
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0;
    };
    // These rows match the expectations in readerReadsLibreOffice_data; the two trailing rows of
    // bare commas hold nothing, and the test expects rowCount 4 regardless.
    QVERIFY(writeCsv(QStringLiteral("araclar.csv"),
                     QStringLiteral("Plaka,Marka,Yıl,Tutar,Muayene,Saat,Zaman,Not\n"
                                    "34 ABC 123,Ford Çağ,2010,12.5,2010-12-31,17:45,"
                                    "2011-01-02 03:04:05,İğüşöçı\n"
                                    "06 XY 1,,-3,0.001,1900-03-01,23:59:59,2024-02-29 12:00,"
                                    "\"virgül, tırnak \"\"x\"\"\"\n"
                                    "35 Z 9,%1,1000000000000,-1234567.25,1950-06-15,00:30,,son\n"
                                    ",,,,,,,\n,,,,,,,\n")
                         .arg(QString(3000, u'ş'))));
    QVERIFY(writeCsv(QStringLiteral("formuller.csv"),
                     QStringLiteral("a,b,c,d\n=1/0,=NA(),=2+3.5,=10>3\n")));
    const QString outDir = m_dir.filePath(QStringLiteral("lo"));
    QString e = soffice({QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                         QStringLiteral("--infilter=CSV:44,34,76,1"), QStringLiteral("--outdir"),
                         outDir, m_dir.filePath(QStringLiteral("csv/araclar.csv"))});
    QVERIFY2(e.isEmpty(), qPrintable(e));
    e = soffice({QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                 QStringLiteral("--infilter=CSV:44,34,76,1,,1033,false,true,false,false,false,"
                                "false,true"),
                 QStringLiteral("--outdir"), outDir,
                 m_dir.filePath(QStringLiteral("csv/formuller.csv"))});
    QVERIFY2(e.isEmpty(), qPrintable(e));
    e = soffice({QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                 QStringLiteral("--outdir"), outDir,
                 m_dir.filePath(QStringLiteral("csv/bicimler.fods"))});
    QVERIFY2(e.isEmpty(), qPrintable(e));

    // xlrd's reading of every workbook, ours and the others'.
    files << m_dir.filePath(QStringLiteral("xlwt.xls"))
          << m_dir.filePath(QStringLiteral("xlwt1904.xls"));
    for (const char *name : {"araclar", "formuller", "bicimler"})
        files << outDir + QStringLiteral("/%1.xls").arg(QLatin1String(name));
    const QString xlrdJson = m_dir.filePath(QStringLiteral("xlrd.json"));
    const Run x =
        run(kPython, QStringList{kScripts + QStringLiteral("/xlrd_dump.py"), xlrdJson} + files);
    QVERIFY2(x.exitCode == 0, qPrintable(x.output));
    m_xlrd = readJson(xlrdJson);
}

void TestXlsClients::writerCases()
{
    // One data row per case, in the map's sorted order of names.
    QTest::addColumn<QString>("name");
    for (const auto &[name, c] : m_cases)
        QTest::newRow(qPrintable(name)) << name;
}

void TestXlsClients::writerFilesInXlrd()
{
    QFETCH(QString, name);
    const Case &c = m_cases.at(name);
    const QString path =
        m_dir.filePath(QStringLiteral("writer/%1.xls").arg(QString(name).replace(u' ', u'_')));
    QVERIFY2(m_xlrd.contains(path), "xlrd did not read the file");
    const QString diff =
        difference(m_xlrd[path].toArray(), expectedSheets(c.sheet), false, c.checkAll);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestXlsClients::writerFilesInLibreOffice()
{
    QFETCH(QString, name);
    const Case &c = m_cases.at(name);
    const QString path =
        m_dir.filePath(QStringLiteral("fods/%1.fods").arg(QString(name).replace(u' ', u'_')));
    QVERIFY2(m_lo.contains(path), "LibreOffice did not convert the file");
    const QString diff =
        difference(m_lo[path].toArray(), expectedSheets(c.sheet), true, c.checkAll);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// The row-limit fixture is big enough to need more than 109 FAT sectors, so
// the clients above have read a file with DIFAT sectors.
void TestXlsClients::largeFileUsesDifat()
{
    QFile f(m_dir.filePath(QStringLiteral("writer/row_limit.xls")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray header = f.read(512);
    // In the compound file header, the count of FAT sectors sits at 0x2C and the count of DIFAT
    // sectors at 0x48; more than 109 FAT sectors cannot all fit in the header.
    QVERIFY(qFromLittleEndian<quint32>(header.constData() + 0x2C) > 109);
    QVERIFY(qFromLittleEndian<quint32>(header.constData() + 0x48) >= 1);

    // Our own reader takes the first sheet of it whole.
    xls::Reader reader;
    QVERIFY2(reader.open(f.fileName()), qPrintable(reader.errorString()));
    // The reader sees the first sheet only: the caption row plus 65535 data rows. Cell (65536, 6)
    // is data row 65534, column 5: 65534 + 5/8 + 0.5 = 65535.125, shown with a decimal comma.
    QCOMPARE(reader.rowCount(), 65536);
    QCOMPARE(reader.columnCount(), 6);
    QCOMPARE(reader.text(65536, 6), QStringLiteral("65535,125"));
}

QString TestXlsClients::cellFrom(const QString &file, int row, int column)
{
    // Each file is opened once and its Reader is kept for later data rows; an open failure comes
    // back as "<error text>" so the comparison fails showing it.
    auto it = m_readers.find(file);
    if (it == m_readers.end()) {
        it = m_readers.emplace(file, xls::Reader()).first;
        if (!it->second.open(m_dir.filePath(file)))
            return QStringLiteral("<%1>").arg(it->second.errorString());
    }
    return it->second.text(row, column);
}

void TestXlsClients::readerReadsXlwt_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // Expected texts use the reader's forms: decimal comma, dd.MM.yyyy dates, seconds only when
    // not zero.
    const QList<QStringList> rows = {
        {"Plaka", "Marka", "Yıl", "Tutar", "Muayene", "Saat", "Zaman", "Not"},
        {"34 ABC 123", "Ford Çağ", "2010", "12,5", "31.12.2010", "17:45", "02.01.2011 03:04:05",
         "İğüşöçı ĞÜŞÖÇ"},
        {"06 XY 1", "", "-3", "0,001", "01.03.1900", "23:59:59", "29.02.2024 12:00", "1"},
        {"35 Z 9", QString(20000, u'ş'), "1000000000000", "-1234567,25", "15.06.1950", "12:00",
         "1E+20", ""}};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            QTest::addRow("R%dC%d", r + 1, c + 1) << r + 1 << c + 1 << rows[r][c];
    // A row past the last one that holds data reads as empty text.
    QTest::newRow("below the data") << 5 << 1 << QString();
}

void TestXlsClients::readerReadsXlwt()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QCOMPARE(cellFrom(QStringLiteral("xlwt.xls"), row, column), text);
    const xls::Reader &reader = m_readers.at(QStringLiteral("xlwt.xls"));
    QCOMPARE(reader.rowCount(), 4); // the shaded empty rows below are not data
    QCOMPARE(reader.columnCount(), 8);
    QCOMPARE(reader.sheetName(), QStringLiteral("Araçlar"));
}

void TestXlsClients::readerReadsLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    const QList<QStringList> rows = {
        {"Plaka", "Marka", "Yıl", "Tutar", "Muayene", "Saat", "Zaman", "Not"},
        {"34 ABC 123", "Ford Çağ", "2010", "12,5", "31.12.2010", "17:45", "02.01.2011 03:04:05",
         "İğüşöçı"},
        {"06 XY 1", "", "-3", "0,001", "01.03.1900", "23:59:59", "29.02.2024 12:00",
         "virgül, tırnak \"x\""},
        {"35 Z 9", QString(3000, u'ş'), "1000000000000", "-1234567,25", "15.06.1950", "00:30", "",
         "son"}};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            QTest::addRow("vehicles R%dC%d", r + 1, c + 1)
                << QStringLiteral("lo/araclar.xls") << r + 1 << c + 1 << rows[r][c];
    // Results of 1/0, NA(), 2+3.5 and 10>3 in row 2 of the formula file.
    const QStringList results = {"#SAYI/0!", "#YOK", "5,5", "1"};
    for (int c = 0; c < results.size(); ++c)
        QTest::addRow("formula result C%d", c + 1)
            << QStringLiteral("lo/formuller.xls") << 2 << c + 1 << results[c];
    // Number formats (with a "[$-41F]" locale tag, elapsed time), dates past
    // 2100 and before 1900, formula results (text, error, boolean, empty),
    // long texts.
    const QList<QStringList> formats = {
        {"01.03.2101", "31.12.2031", "29.02.2024", "18:00", "12:30:05", "01.03.2100 12:30", "abc",
         "1234,5", QString(9000, u'ş')},
        {"31.12.9999", "01.01.2020", "01.03.1900", "00:05", "36:00", "29.02.2400 23:59:59",
         "#SAYI/0!", "0,25", QString(20000, u'a')},
        {"15.06.1850", "30.12.1899", "28.02.2100", "0,5", "30:00", "15.06.1850 06:00", "1", "-0,5",
         ""}};
    for (int r = 0; r < formats.size(); ++r)
        for (int c = 0; c < formats[r].size(); ++c)
            QTest::addRow("formats R%dC%d", r + 2, c + 1)
                << QStringLiteral("lo/bicimler.xls") << r + 2 << c + 1 << formats[r][c];
    const QStringList in1904 = {"01.03.2101", "29.02.2024 12:00", "02.01.1904", "31.12.2031",
                                "18:00"};
    for (int c = 0; c < in1904.size(); ++c)
        QTest::addRow("1904 C%d", c + 1)
            << QStringLiteral("xlwt1904.xls") << 2 << c + 1 << in1904[c];
}

void TestXlsClients::readerReadsLibreOffice()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QCOMPARE(cellFrom(file, row, column), text);
    if (file == QLatin1String("lo/araclar.xls")) {
        QCOMPARE(m_readers.at(file).rowCount(), 4);
        QCOMPARE(m_readers.at(file).columnCount(), 8);
    }
}

void TestXlsClients::readerMatchesXlrd_data()
{
    QTest::addColumn<QString>("file");
    // Files are named relative to the temporary directory, as m_xlrd's keys are under it.
    for (const char *f :
         {"xlwt.xls", "xlwt1904.xls", "lo/araclar.xls", "lo/formuller.xls", "lo/bicimler.xls"})
        QTest::newRow(f) << QString::fromLatin1(f);
    for (const auto &[name, c] : m_cases)
        QTest::newRow(qPrintable(QStringLiteral("ours: ") + name))
            << QStringLiteral("writer/%1.xls").arg(QString(name).replace(u' ', u'_'));
}

// Every cell of the first sheet as xlrd reads it, and the sheet's extent up
// to the last cell that holds something.
void TestXlsClients::readerMatchesXlrd()
{
    QFETCH(QString, file);
    const QString path = m_dir.filePath(file);
    QVERIFY2(m_xlrd.contains(path), "xlrd did not read the file");
    const QJsonArray rows =
        m_xlrd[path].toArray().at(0).toObject()[QLatin1String("rows")].toArray();
    xls::Reader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
    // The extent is taken from the cells where the reader gives text; rowCount and columnCount
    // must match it.
    int lastRow = 0;
    int lastColumn = 0;
    int compared = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray cells = rows[r].toArray();
        for (int c = 0; c < cells.size(); ++c) {
            const QString want = textFromXlrd(cells[c].toArray());
            const QString got = reader.text(r + 1, c + 1);
            if (!got.isEmpty()) {
                lastRow = r + 1;
                lastColumn = std::max(lastColumn, c + 1);
            }
            // Cells xlrd cannot judge still count toward the extent but are not compared.
            if (want.isNull())
                continue;
            ++compared;
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("row %1 column %2: '%3', xlrd '%4'")
                                     .arg(r + 1)
                                     .arg(c + 1)
                                     .arg(got.left(60), want.left(60))));
        }
    }
    // Makes sure at least one cell was really compared, so a file whose cells were all skipped
    // cannot pass.
    QVERIFY(compared > 0);
    QCOMPARE(reader.rowCount(), lastRow);
    QCOMPARE(reader.columnCount(), lastColumn);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestXlsClients)
#include "tst_xlsclients.moc"

// The .xlsx and .ods formats among other programs:
//   * our .xlsx read by openpyxl and by LibreOffice with the values and
//     types we wrote;
//   * files written by openpyxl and by LibreOffice read by our reader cell
//     by cell as openpyxl reads them;
//   * a vehicle list written as .xls and turned into .xlsx and .ods by
//     LibreOffice reads exactly as the .xls does.
// The tools are required (python3-openpyxl, LibreOffice): a missing one fails
// the test. LibreOffice is slow to start, so each conversion runs once.

#include "xlsreader.h"
#include "xlswriter.h"
#include "xlsxwriter.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cmath>

namespace {

// Python runs from a fixed absolute path; kScripts is the folder holding openpyxl_tool.py and
// lo_dump.py, set at build time through XLS_TEST_SCRIPTS.
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kScripts = QStringLiteral(XLS_TEST_SCRIPTS);

// Result of run(): exitCode stays -1 when the program could not start, timed out or crashed, and
// output holds stdout and stderr merged.
struct Run
{
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    // Allows 20 s to start and 5 min to finish; on either timeout the process is killed and
    // reaped, and output names the program along with QProcess's error text.
    if (!p.waitForStarted(20000) || !p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        r.output = program + QStringLiteral(": ") + p.errorString();
        return r;
    }
    // A crash counts as exit code -1, so it can never pass for success.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

// A vehicle list with every type the lists hold.
xls::Sheet vehicleList()
{
    xls::Sheet s;
    s.captions = {QStringLiteral("Plaka"),   QStringLiteral("Marka"), QStringLiteral("Yıl"),
                  QStringLiteral("Muayene"), QStringLiteral("KM"),    QStringLiteral("Tutar"),
                  QStringLiteral("Aktif"),   QStringLiteral("Saat"),  QStringLiteral("Kayıt"),
                  QStringLiteral("Not")};
    const QStringList makes = {QStringLiteral("Ford"), QStringLiteral("İveco"),
                               QStringLiteral("Çelik Üstyapı"), QString()};
    // 60 rows cycle through the makes (the fourth one empty), years, dates, large integers,
    // fractions, booleans, times and leap-day date-times; every seventh row gets a two-line note
    // with XML-special characters, and the others a null note.
    for (int i = 0; i < 60; ++i) {
        s.rows.push_back(
            {QStringLiteral("34 ŞĞ %1").arg(i, 3, 10, QLatin1Char('0')), makes[i % 4],
             1990 + i % 35, QDate(2020, 1 + i % 12, 1 + i % 28), qlonglong(i) * 98765,
             i * 10.25 - 3.5, i % 3 == 0, QTime(i % 24, (i * 7) % 60),
             QDateTime(QDate(2024, 2, 29), QTime(i % 24, 30, (i * 13) % 60)),
             i % 7 == 0 ? QVariant(QStringLiteral("satır\nikinci & <üç>")) : QVariant()});
    }
    // A shorter last row: padded text, the last date, small fractions, a 15-digit integer and a
    // negative fraction; its remaining columns are absent.
    s.rows.push_back({QStringLiteral("  boşluklu  "), QDate(9999, 12, 31), 0.1, 1e-7,
                      qlonglong(123456789012345), -123456789.125});
    return s;
}

// [kind, value] as the dump scripts write a cell.
QStringList expectedCell(const QVariant &v)
{
    // Numbers of every type, integers included, fall to the default case and are written with 17
    // significant digits, so the double round-trips exactly.
    switch (v.typeId()) {
    case QMetaType::QString:
        // Empty text and null both expect an empty cell.
        if (v.toString().isEmpty())
            return {QStringLiteral("empty"), QString()};
        return {QStringLiteral("text"), v.toString()};
    case QMetaType::Bool:
        return {QStringLiteral("bool"), v.toBool() ? QStringLiteral("1") : QStringLiteral("0")};
    case QMetaType::QDate:
        return {QStringLiteral("date"), v.toDate().toString(Qt::ISODate)};
    case QMetaType::QTime:
        return {QStringLiteral("time"), v.toTime().toString(QStringLiteral("HH:mm:ss"))};
    case QMetaType::QDateTime:
        return {QStringLiteral("datetime"),
                v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))};
    case QMetaType::UnknownType:
        return {QStringLiteral("empty"), QString()};
    default:
        return {QStringLiteral("number"), QString::number(v.toDouble(), 'g', 17)};
    }
}

bool sameCell(const QStringList &want, const QJsonArray &got)
{
    // An empty JSON array counts as an empty cell.
    const QString kind = got.isEmpty() ? QStringLiteral("empty") : got.at(0).toString();
    const QString value = got.at(1).toString();
    // LibreOffice keeps booleans as numbers shown TRUE or FALSE.
    if (want[0] == QLatin1String("bool") && kind == QLatin1String("number"))
        return value.toDouble() == want[1].toDouble() &&
               got.at(2).toString() ==
                   (want[1] == QLatin1String("1") ? QLatin1String("TRUE") : QLatin1String("FALSE"));
    // An expected empty cell also accepts empty text.
    if (want[0] == QLatin1String("empty"))
        return kind == QLatin1String("empty") || (kind == QLatin1String("text") && value.isEmpty());
    // Apart from the cases above, kinds must agree exactly.
    if (kind != want[0])
        return false;
    // Numbers compare as doubles, so different spellings of the same value still match.
    if (kind == QLatin1String("number"))
        return value.toDouble() == want[1].toDouble();
    return value == want[1];
}

// A cell of a dump as our reader shows it.
QString shownText(const QJsonArray &cell)
{
    // Builds the reader's display text for a dump cell. For example,
    // ["datetime","2024-02-29T05:30:00"] becomes "29.02.2024 05:30", with seconds shown only when
    // non-zero. Numbers go through xls::formatNumber.
    const QString kind = cell.at(0).toString();
    const QString value = cell.at(1).toString();
    if (kind == QLatin1String("number"))
        return xls::formatNumber(value.toDouble());
    if (kind == QLatin1String("date"))
        return QDate::fromString(value, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
    if (kind == QLatin1String("datetime")) {
        const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
        return dt.toString(dt.time().second() ? QStringLiteral("dd.MM.yyyy HH:mm:ss")
                                              : QStringLiteral("dd.MM.yyyy HH:mm"));
    }
    if (kind == QLatin1String("time")) {
        const QTime t = QTime::fromString(value, QStringLiteral("HH:mm:ss"));
        return t.toString(t.second() ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    }
    if (kind == QLatin1String("empty"))
        return QString();
    return value;
}

// Reads a dump file written by the scripts and returns its top-level object.
QJsonObject loadJson(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

class TestXlsxClients : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void ourXlsxInOtherPrograms_data();
    void ourXlsxInOtherPrograms();
    void readerMatchesOpenpyxl_data();
    void readerMatchesOpenpyxl();
    void twinsReadAlike_data();
    void twinsReadAlike();

private:
    // Every written, converted and dumped file, and the LibreOffice profile, lives in m_dir for
    // the whole run.
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QString soffice(const QString &format, const QString &outDir, const QStringList &files);

    QTemporaryDir m_dir;
    xls::Sheet m_sheet;
    QJsonObject m_openpyxl; // by path: {name, rows}
    QJsonObject m_lo;       // by path: [{name, rows}]
};

QString TestXlsxClients::soffice(const QString &format, const QString &outDir,
                                 const QStringList &files)
{
    // A profile in the temporary directory, passed as a file URL, keeps the conversions from using
    // the user's own LibreOffice profile.
    const QString profile = QUrl::fromLocalFile(file(QStringLiteral("lo-profile"))).toString();
    const Run r = run(QStringLiteral("soffice"),
                      QStringList{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                  QStringLiteral("-env:UserInstallation=") + profile,
                                  QStringLiteral("--convert-to"), format,
                                  QStringLiteral("--outdir"), outDir} +
                          files);
    // Empty on success, otherwise the tool's output for the failure message. Converted files land
    // in outDir under the input's base name with the new extension.
    return r.exitCode == 0 ? QString() : r.output;
}

void TestXlsxClients::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The tools are checked first, so a missing one fails with a clear message.
    const Run py = run(kPython, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    QVERIFY2(py.exitCode == 0,
             qPrintable(QStringLiteral("python3-openpyxl is needed: ") + py.output));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(),
             "LibreOffice (soffice) is needed");

    // One vehicle list is written both as .xls and as our .xlsx; openpyxl then writes its own
    // workbook with the make command.
    m_sheet = vehicleList();
    xls::Writer xlsWriter;
    QVERIFY2(xlsWriter.write(file(QStringLiteral("liste.xls")), m_sheet),
             qPrintable(xlsWriter.errorString()));
    xls::XlsxWriter xlsxWriter;
    QVERIFY2(xlsxWriter.write(file(QStringLiteral("bizim.xlsx")), m_sheet),
             qPrintable(xlsxWriter.errorString()));
    Run r = run(kPython, {kScripts + QStringLiteral("/openpyxl_tool.py"), QStringLiteral("make"),
                          file(QStringLiteral("openpyxl.xlsx"))});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));

    // LibreOffice: the .xls twin to .xlsx and .ods, our .xlsx to a flat
    // ODF file for lo_dump.py.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lo")));
    const QString lo = file(QStringLiteral("lo"));
    // The .xls twin becomes liste.xlsx and liste.ods in lo/, and our .xlsx becomes bizim.fods
    // there.
    QString e = soffice(QStringLiteral("xlsx:Calc MS Excel 2007 XML"), lo,
                        {file(QStringLiteral("liste.xls"))});
    QVERIFY2(e.isEmpty(), qPrintable(e));
    e = soffice(QStringLiteral("ods"), lo, {file(QStringLiteral("liste.xls"))});
    QVERIFY2(e.isEmpty(), qPrintable(e));
    e = soffice(QStringLiteral("fods"), lo, {file(QStringLiteral("bizim.xlsx"))});
    QVERIFY2(e.isEmpty(), qPrintable(e));

    // One dump call covers three .xlsx files; openpyxl.json maps each given path to its sheet name
    // and rows.
    r = run(kPython, {kScripts + QStringLiteral("/openpyxl_tool.py"), QStringLiteral("dump"),
                      file(QStringLiteral("openpyxl.json")), file(QStringLiteral("bizim.xlsx")),
                      file(QStringLiteral("openpyxl.xlsx")), lo + QStringLiteral("/liste.xlsx")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    m_openpyxl = loadJson(file(QStringLiteral("openpyxl.json")));
    // lo_dump.py reads the flat ODF file, and lo.json maps its path to a list of sheets.
    r = run(kPython, {kScripts + QStringLiteral("/lo_dump.py"), file(QStringLiteral("lo.json")),
                      lo + QStringLiteral("/bizim.fods")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    m_lo = loadJson(file(QStringLiteral("lo.json")));
}

void TestXlsxClients::ourXlsxInOtherPrograms_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("openpyxl") << "openpyxl";
    QTest::newRow("LibreOffice") << "LibreOffice";
}

// Every cell with the value and type we wrote; the caption row as text.
void TestXlsxClients::ourXlsxInOtherPrograms()
{
    QFETCH(QString, program);
    QJsonArray rows;
    if (program == QLatin1String("openpyxl")) {
        const QJsonObject book = m_openpyxl.value(file(QStringLiteral("bizim.xlsx"))).toObject();
        QCOMPARE(book.value(QStringLiteral("name")).toString(), QStringLiteral("Sayfa1"));
        rows = book.value(QStringLiteral("rows")).toArray();
    } else {
        const QJsonArray sheets = m_lo.value(file(QStringLiteral("lo/bizim.fods"))).toArray();
        QVERIFY(!sheets.isEmpty());
        rows = sheets.at(0).toObject().value(QStringLiteral("rows")).toArray();
    }
    // The dumps include the caption row, so there is one row more than the data rows.
    QCOMPARE(rows.size(), qsizetype(m_sheet.rows.size()) + 1);
    for (qsizetype c = 0; c < m_sheet.captions.size(); ++c)
        QVERIFY(sameCell(expectedCell(m_sheet.captions[c]), rows.at(0).toArray().at(c).toArray()));
    // Columns past the end of a short row are not checked. Messages number rows from 1 with the
    // caption as row 1, so data row r is shown as r + 2.
    for (size_t r = 0; r < m_sheet.rows.size(); ++r) {
        const QJsonArray got = rows.at(qsizetype(r) + 1).toArray();
        for (size_t c = 0; c < m_sheet.rows[r].size(); ++c) {
            const QStringList want = expectedCell(m_sheet.rows[r][c]);
            const QJsonArray cell = got.at(qsizetype(c)).toArray();
            QVERIFY2(
                sameCell(want, cell),
                qPrintable(QStringLiteral("row %1 column %2: %3 != %4")
                               .arg(r + 2)
                               .arg(c + 1)
                               .arg(want.join(u' '), QString::fromUtf8(QJsonDocument(cell).toJson(
                                                         QJsonDocument::Compact)))));
        }
    }
}

void TestXlsxClients::readerMatchesOpenpyxl_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("written by openpyxl") << QStringLiteral("openpyxl.xlsx");
    QTest::newRow("written by LibreOffice") << QStringLiteral("lo/liste.xlsx");
    QTest::newRow("written by us") << QStringLiteral("bizim.xlsx");
}

void TestXlsxClients::readerMatchesOpenpyxl()
{
    QFETCH(QString, path);
    // openpyxl's dump is the reference for all three files, including ours and LibreOffice's.
    const QJsonObject book = m_openpyxl.value(file(path)).toObject();
    const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
    QVERIFY(!rows.isEmpty());
    xls::Reader reader;
    QVERIFY2(reader.open(file(path)), qPrintable(reader.errorString()));
    QCOMPARE(reader.sheetName(), book.value(QStringLiteral("name")).toString());
    // Reader rows and columns count from 1, while the dump arrays count from 0.
    QCOMPARE(reader.rowCount(), int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray row = rows.at(r).toArray();
        for (int c = 0; c < row.size(); ++c)
            QVERIFY2(
                reader.text(r + 1, c + 1) == shownText(row.at(c).toArray()),
                qPrintable(QStringLiteral("row %1 column %2: \"%3\" != \"%4\"")
                               .arg(r + 1)
                               .arg(c + 1)
                               .arg(reader.text(r + 1, c + 1), shownText(row.at(c).toArray()))));
    }
}

void TestXlsxClients::twinsReadAlike_data()
{
    QTest::addColumn<QString>("twin");
    QTest::newRow(".xlsx") << QStringLiteral("lo/liste.xlsx");
    QTest::newRow(".ods") << QStringLiteral("lo/liste.ods");
}

// LibreOffice's .xlsx and .ods of a list read exactly as the .xls it came
// from: every cell's text, the sheet's size.
void TestXlsxClients::twinsReadAlike()
{
    QFETCH(QString, twin);
    // liste.xls is the source that initTestCase converted both twins from.
    xls::Reader xls;
    QVERIFY2(xls.open(file(QStringLiteral("liste.xls"))), qPrintable(xls.errorString()));
    xls::Reader other;
    QVERIFY2(other.open(file(twin)), qPrintable(other.errorString()));
    QCOMPARE(other.rowCount(), xls.rowCount());
    QCOMPARE(other.columnCount(), xls.columnCount());
    for (int r = 1; r <= xls.rowCount(); ++r)
        for (int c = 1; c <= xls.columnCount(); ++c)
            QVERIFY2(other.text(r, c) == xls.text(r, c),
                     qPrintable(QStringLiteral("row %1 column %2: \"%3\" != \"%4\"")
                                    .arg(r)
                                    .arg(c)
                                    .arg(other.text(r, c), xls.text(r, c))));
}

QTEST_GUILESS_MAIN(TestXlsxClients)
#include "tst_xlsxclients.moc"

// INI file reading and writing: what a read finds in a given file, exactly
// what a write leaves behind, and that failures are reported and harmless.

#include "settings/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using KeyValues = QList<IniFile::KeyValue>;

// Every slot works on test.ini inside a temporary folder that init makes fresh.
class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function and each data row, so every run starts in an
    // empty folder. The "new file" row of write depends on this.
    void init();

    void read_data();
    void read();
    void missingFileGivesDefault();

    void write_data();
    void write();

    void writeIntoMissingFolderFails();
    void refusesWhatWouldBreakTheFile_data();
    void refusesWhatWouldBreakTheFile();
    void unreadableOrOversizedFileFails();

private:
    // The file's name is always the same, so the helpers and the code under test meet at the same
    // path.
    QString filePath() const { return m_dir->filePath(QStringLiteral("test.ini")); }
    // A QVERIFY or QCOMPARE failure inside this helper returns only from the helper. The failure
    // is recorded, but the calling test goes on running.
    void putFile(const QByteArray &bytes) const;
    // Returns an empty array when the file cannot be opened, so a missing file compares equal to
    // an empty one.
    QByteArray fileBytes() const;

    // Held by pointer so that init can replace it. The replaced QTemporaryDir deletes the previous
    // folder when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestIniFile::putFile(const QByteArray &bytes) const
{
    QFile f(filePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray TestIniFile::fileBytes() const
{
    QFile f(filePath());
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void TestIniFile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    // The default is a marker that no row holds as a real value, so "missing" and "empty" can be
    // told apart.
    QTest::addColumn<QString>("expected"); // the default is "<yok>"

    // One file shared by the first four rows. The path value holds a colon, which must not be
    // mistaken for anything but text.
    const QByteArray dbAyar = "[DB_YOL]\nVeri Tabani Yol=localhost:/srv/orv\n";
    QTest::newRow("plain") << dbAyar << "DB_YOL"
                           << "Veri Tabani Yol"
                           << "localhost:/srv/orv";
    QTest::newRow("section and key in other case") << dbAyar << "db_yol"
                                                   << "VERI TABANI YOL"
                                                   << "localhost:/srv/orv";
    QTest::newRow("missing key") << dbAyar << "DB_YOL"
                                 << "Yol"
                                 << "<yok>";
    QTest::newRow("missing section") << dbAyar << "ACILIS"
                                     << "Veri Tabani Yol"
                                     << "<yok>";
    // Blanks and tabs around the section name, the key and the value are trimmed, but the blank
    // inside "01 A" is kept.
    QTest::newRow("blanks around everything trimmed")
        << QByteArray("  [ ACILIS ]  \n \t FIRMA  =  01 A \t\n") << "ACILIS"
        << "FIRMA"
        << "01 A";
    QTest::newRow("CRLF line ends") << QByteArray("[S]\r\nk=v\r\nz=w\r\n") << "S"
                                    << "k"
                                    << "v";
    QTest::newRow("UTF-8 byte order mark") << QByteArray("\xEF\xBB\xBF[S]\nk=v\n") << "S"
                                           << "k"
                                           << "v";
    QTest::newRow("no line end at end of file") << QByteArray("[S]\nk=v") << "S"
                                                << "k"
                                                << "v";
    // Nothing after the first '=' is treated as markup: later '=', ';' and '[' all stay in the
    // value.
    QTest::newRow("value runs to end of line") << QByteArray("[S]\nk=a=b ;c [d]\n") << "S"
                                               << "k"
                                               << "a=b ;c [d]";
    QTest::newRow("quotes are part of the value") << QByteArray("[S]\nk=\"x y\"\n") << "S"
                                                  << "k"
                                                  << "\"x y\"";
    // A key with nothing after '=' is found and yields "", not the default.
    QTest::newRow("empty value is not missing") << QByteArray("[S]\nk=\n") << "S"
                                                << "k"
                                                << "";
    QTest::newRow("same key in another section") << QByteArray("[A]\nk=1\n[B]\nk=2\n") << "B"
                                                 << "k"
                                                 << "2";
    // Keys above the first section header belong to no section, so they are not found under [S].
    QTest::newRow("key before any section is not in one") << QByteArray("k=0\n[S]\n") << "S"
                                                          << "k"
                                                          << "<yok>";
    // Keys match without regard to case, and when two of them match, the first one wins.
    QTest::newRow("first of two equal keys") << QByteArray("[S]\nk=1\nK=2\n") << "S"
                                             << "k"
                                             << "1";
    // A section given twice, here as [S] and later [s], is searched in both of its blocks, so the
    // key in the second block is found.
    QTest::newRow("section given twice") << QByteArray("[S]\na=1\n[T]\n[s]\nk=2\n") << "S"
                                         << "k"
                                         << "2";
    QTest::newRow("commented-out key") << QByteArray("[S]\n;k=1\n") << "S"
                                       << "k"
                                       << "<yok>";
    QTest::newRow("UTF-8 Turkish value") << QByteArray("[S]\nk=Şirket İşleri\n") << "S"
                                         << "k" << QString::fromUtf8("Şirket İşleri");
    // The bytes DE, DD and FE do not form valid UTF-8, and the test expects such a file to be read
    // as Windows-1254, giving Ş, İ and ş.
    QTest::newRow("older Windows-1254 file") << QByteArray("[S]\nk=\xDE"
                                                           "irket \xDD\xFEleri\n")
                                             << "S"
                                             << "k" << QString::fromUtf8("Şirket İşleri");
    // 100000 characters: a value this long must come back whole, so reading cannot have a shorter
    // line limit.
    const QString longValue(100000, QLatin1Char('x'));
    QTest::newRow("long value is not cut")
        << (QByteArray("[S]\nk=") + longValue.toLatin1() + "\n") << "S"
        << "k" << longValue;
}

void TestIniFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    putFile(content);
    QCOMPARE(IniFile::readString(filePath(), section, key, QStringLiteral("<yok>")), expected);
}

// A missing file, and even a missing folder, give the default rather than an error. Without a
// default argument, the result is empty.
void TestIniFile::missingFileGivesDefault()
{
    QCOMPARE(IniFile::readString(filePath(), "S", "k", "d"), QStringLiteral("d"));
    const QString inMissingFolder = m_dir->filePath(QStringLiteral("yok/test.ini"));
    QCOMPARE(IniFile::readString(inMissingFolder, "S", "k", "d"), QStringLiteral("d"));
    QVERIFY(IniFile::readString(filePath(), "S", "k").isEmpty());
}

void TestIniFile::write_data()
{
    // A null array means no file is written beforehand, while an empty one would leave a file of
    // zero bytes.
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<QString>("section");
    QTest::addColumn<KeyValues>("values");
    QTest::addColumn<QByteArray>("after");

    // A write changes only the line of the key. Comments, blank lines and other sections stay byte
    // for byte.
    QTest::newRow("replace in place keeps every other line")
        << QByteArray("; elle yazildi\n[A]\nx=1\n[S]\n; not\nk=eski\nbaska=2\n\n[B]\ny=3\n") << "S"
        << KeyValues{{"k", "yeni"}}
        << QByteArray("; elle yazildi\n[A]\nx=1\n[S]\n; not\nk=yeni\nbaska=2\n\n[B]\ny=3\n");
    // The matched line is rewritten as key=value with the caller's spelling and no blanks. The
    // header's own spelling, [s], is left as it was.
    QTest::newRow("replace matches case and blanks")
        << QByteArray("[s]\n  K = eski\nz=1\n") << "S" << KeyValues{{"k", "v"}}
        << QByteArray("[s]\nk=v\nz=1\n");
    // A new key goes after the section's last key, ahead of the blank line that ends the section.
    QTest::newRow("append to end of existing section")
        << QByteArray("[S]\na=1\n\n[T]\nb=2\n") << "S" << KeyValues{{"k", "v"}}
        << QByteArray("[S]\na=1\nk=v\n\n[T]\nb=2\n");
    QTest::newRow("append to section without keys")
        << QByteArray("[S]\n[T]\n") << "S" << KeyValues{{"k", "v"}}
        << QByteArray("[S]\nk=v\n[T]\n");
    // The last line had no line end, so one is added before the new section header.
    QTest::newRow("new section at end") << QByteArray("[A]\nx=1") << "S" << KeyValues{{"k", "v"}}
                                        << QByteArray("[A]\nx=1\n[S]\nk=v\n");
    QTest::newRow("new file") << QByteArray() << "S" << KeyValues{{"k", "v"}}
                              << QByteArray("[S]\nk=v\n");
    // The key above all sections is not the section's key, so a new k=v is added under [S] and k=0
    // stays.
    QTest::newRow("key before sections is not the section's")
        << QByteArray("k=0\n[S]\n") << "S" << KeyValues{{"k", "v"}}
        << QByteArray("k=0\n[S]\nk=v\n");
    // The key replaced is the same one readString finds, here in the second [S] block.
    QTest::newRow("the key a read finds is the one replaced")
        << QByteArray("[S]\na=1\n[T]\n[S]\nk=eski\n") << "S" << KeyValues{{"k", "v"}}
        << QByteArray("[S]\na=1\n[T]\n[S]\nk=v\n");
    // Any write rewrites the whole file: the byte order mark goes and every CRLF becomes LF, not
    // only on the line that changed.
    QTest::newRow("CRLF and byte order mark become plain UTF-8 with LF")
        << QByteArray("\xEF\xBB\xBF[S]\r\nk=eski\r\nz=1\r\n") << "S" << KeyValues{{"k", "v"}}
        << QByteArray("[S]\nk=v\nz=1\n");
    QTest::newRow("Turkish value written as UTF-8")
        << QByteArray() << "DB_YOL" << KeyValues{{"Veri Tabani Yol", "/srv/Şirket"}}
        << QByteArray("[DB_YOL]\nVeri Tabani Yol=/srv/Şirket\n");
    // The existing FIRMA is changed where it stands, and the other keys are appended in the order
    // given.
    QTest::newRow("several keys in order, existing one in place")
        << QByteArray("[ACILIS]\nFIRMA=01\n") << "ACILIS"
        << KeyValues{{"ANIMSA", "True"}, {"FIRMA", "02"}, {"KULLANICI", "ali"}, {"SIFRE", "OG"}}
        << QByteArray("[ACILIS]\nFIRMA=02\nANIMSA=True\nKULLANICI=ali\nSIFRE=OG\n");
    // Empty values are still written, as bare key= lines.
    QTest::newRow("several keys into a new file")
        << QByteArray() << "ACILIS"
        << KeyValues{{"ANIMSA", "False"}, {"FIRMA", ""}, {"KULLANICI", ""}, {"SIFRE", ""}}
        << QByteArray("[ACILIS]\nANIMSA=False\nFIRMA=\nKULLANICI=\nSIFRE=\n");
}

void TestIniFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(KeyValues, values);
    QFETCH(QByteArray, after);

    if (!before.isNull())
        putFile(before);
    // A single pair goes through writeString and several go through writeStrings, so both entry
    // points are covered by the same rows.
    if (values.size() == 1)
        IniFile::writeString(filePath(), section, values[0].first, values[0].second);
    else
        IniFile::writeStrings(filePath(), section, values);

    QCOMPARE(fileBytes(), after);
    // Each written pair must also read back, which ties the written text to the reader's rules.
    for (const auto &[key, value] : values)
        QCOMPARE(IniFile::readString(filePath(), section, key, "<yok>"), value);
}

// A missing parent folder must give a SettingsError whose message starts with the Turkish prefix
// and the path, and what() must carry the same text as UTF-8.
void TestIniFile::writeIntoMissingFolderFails()
{
    const QString path = m_dir->filePath(QStringLiteral("Ayarlar/Acilis.ini"));
    try {
        IniFile::writeString(path, "ACILIS", "ANIMSA", "True");
        QFAIL("writing into a missing folder succeeded");
    } catch (const SettingsError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Dosyaya yazılamadı: ") + path),
                 qPrintable(e.message()));
        QCOMPARE(QString::fromUtf8(e.what()), e.message());
    }
    // A failed write must not leave the folder behind.
    QVERIFY(!QDir(m_dir->filePath(QStringLiteral("Ayarlar"))).exists());
}

// Each row would change the file's structure if it were written, for example a line break in a
// value would add a second key line, so every one must be refused.
void TestIniFile::refusesWhatWouldBreakTheFile_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<KeyValues>("values");

    QTest::newRow("line break in value would add a key")
        << "ACILIS" << KeyValues{{"FIRMA", "01\nSIFRE=x"}};
    QTest::newRow("carriage return in value") << "S" << KeyValues{{"k", "a\rb"}};
    QTest::newRow("= in key") << "S" << KeyValues{{"a=b", "v"}};
    QTest::newRow("key looks like a section") << "S" << KeyValues{{"[T]", "v"}};
    QTest::newRow("key looks like a comment") << "S" << KeyValues{{";k", "v"}};
    QTest::newRow("empty key") << "S" << KeyValues{{" ", "v"}};
    QTest::newRow("] in section") << "S]x" << KeyValues{{"k", "v"}};
    QTest::newRow("empty section") << "" << KeyValues{{"k", "v"}};
    // The bad pair comes last, so the two good pairs before it show that nothing is written until
    // every pair has passed.
    QTest::newRow("bad pair after good ones")
        << "S" << KeyValues{{"a", "1"}, {"b", "2"}, {"c", "x\ny"}};
}

void TestIniFile::refusesWhatWouldBreakTheFile()
{
    QFETCH(QString, section);
    QFETCH(KeyValues, values);

    const QByteArray before("[S]\nk=eski\n");
    putFile(before);
    QVERIFY_THROWS_EXCEPTION(SettingsError, IniFile::writeStrings(filePath(), section, values));
    // A refused write leaves the file exactly as it was.
    QCOMPARE(fileBytes(), before);
}

void TestIniFile::unreadableOrOversizedFileFails()
{
    // A folder where the file should be: it exists but cannot be read.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("test.ini")));
    // Unlike a missing file, which gives the default, a path that exists but cannot be read must
    // throw.
    try {
        IniFile::readString(filePath(), "S", "k");
        QFAIL("reading a folder as a file succeeded");
    } catch (const SettingsError &e) {
        QVERIFY2(e.message().contains(filePath()), qPrintable(e.message()));
    }
    QVERIFY_THROWS_EXCEPTION(SettingsError, IniFile::writeString(filePath(), "S", "k", "v"));
    // The folder is removed so that the size test below can create a file under the same name.
    QVERIFY(QDir(m_dir->path()).rmdir(QStringLiteral("test.ini")));

    QByteArray big("[S]\nk=v\n");
    // The file becomes the 8 bytes of "[S]\nk=v\n" plus MaxFileSize more, so it is 8 bytes over
    // the limit.
    big.append(QByteArray(IniFile::MaxFileSize, ';'));
    putFile(big);
    QVERIFY_THROWS_EXCEPTION(SettingsError, IniFile::readString(filePath(), "S", "k"));
    QVERIFY_THROWS_EXCEPTION(SettingsError, IniFile::writeString(filePath(), "S", "k", "w"));
    // A refused write must leave the oversized file at its full size.
    QCOMPARE(fileBytes().size(), big.size());
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"

// The orv-veri program as a user runs it: exit codes, messages on stderr,
// and the block of sign-in details it prints.

#include "runorvveri.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestOrvVeri : public QObject
{
    Q_OBJECT

private slots:
    void wrongCommandLines_data();
    void wrongCommandLines();
    void createFillAndPointAtAFolder();
    void lockFolderIsSharedLikeTheDataFolder();
    void lockFolderOfAnotherAccountIsExplained();
};

namespace {

// The engine's lock files go into the data folder, not the tests' own folder.
QProcessEnvironment withoutLockFolder()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    return env;
}

unsigned modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

void TestOrvVeri::wrongCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList{} << "Kullanım";
    QTest::newRow("unknown command") << QStringList{"sil", "x"} << "bilinmeyen komut";
    QTest::newRow("unknown option") << QStringList{"olustur", "x", "--renk", "mavi"} << "renk";
    QTest::newRow("folder missing") << QStringList{"olustur"} << "1 klasör bekler";
    QTest::newRow("count not a number")
        << QStringList{"demo", "x", "--personel", "on"} << "--personel bir sayı";
    QTest::newRow("nothing to add") << QStringList{"demo", "x"} << "eklenecek bir şey yok";
    QTest::newRow("more than a run makes")
        << QStringList{"demo", "x", "--personel", "999999999"}
        << "Bir seferde en çok 100.000 personel eklenebilir; istenen: 999.999.999.";
}

void TestOrvVeri::wrongCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const Run r = orvVeri(args, dir.path());
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestOrvVeri::createFillAndPointAtAFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("veri");

    Run r = orvVeri({"olustur", folder, "--firma-kodu", "34", "--kullanici", "Şükrü"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.contains("Firma kodu        : 34"));
    QVERIFY(r.out.contains("Kullanıcı adı     : Şükrü"));
    QVERIFY(r.out.contains("Veri klasörü      : " + folder));
    QVERIFY2(QRegularExpression("Şifre {13}: [A-Za-z0-9]{8}\n").match(r.out).hasMatch(),
             qPrintable(r.out));

    r = orvVeri({"olustur", folder, "--firma-kodu", "34"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith("Hata: ") && r.err.contains(folder + "/FIRMA.FDB"),
             qPrintable(r.err));

    r = orvVeri({"demo", folder, "--firma-kodu", "34", "--personel", "12", "--arac", "3",
                 "--is-karti", "1.000", "--resim", "2", "--tohum", "5"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("İş kartı          : 1.000"), qPrintable(r.out));

    r = orvVeri({"demo", folder, "--firma-kodu", "34", "--arac", "1"});
    QCOMPARE(r.exitCode, 3); // already filled, told apart from a failure
    QVERIFY2(r.err.contains("--ekle"), qPrintable(r.err));

    r = orvVeri({"demo", folder, "--firma-kodu", "35", "--arac", "1"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("\"35\" kodlu firma yok"), qPrintable(r.err));

    const QString program = dir.filePath("program");
    r = orvVeri({"ayar", program, folder});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err)); // the folder has its FIRMA.FDB: no warning
    QFile ini(program + "/Ayarlar/Db_Ayar.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(ini.readAll()), "[DB_YOL]\nVeri Tabani Yol=" + folder + "\n");
}

// A data folder shared by a group (group-writable, setgid) gets a lock folder
// the group can write: another account of the group can use the folder.
void TestOrvVeri::lockFolderIsSharedLikeTheDataFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("veri");
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 02770), 0);
    const Run r = orvVeri({"olustur", folder, "--sifre", "abc123"}, {}, withoutLockFolder());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(QString::number(modeOf(folder + "/.firebird-lock"), 8), QString("2770"));
}

// The lock folder left by another account, not shared: the message says what
// is wrong and how a shared folder is set up, above the engine's text.
void TestOrvVeri::lockFolderOfAnotherAccountIsExplained()
{
    if (::geteuid() != 0)
        QSKIP("running the tool as a second account needs root");
    QTemporaryDir dir;
    const QString folder = dir.filePath("veri");
    QVERIFY(QDir().mkdir(folder));
    Run r = orvVeri({"olustur", folder, "--sifre", "abc123"}, {}, withoutLockFolder());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The second account may write the data folder and its files, but not the lock folder.
    for (const QString &p : {dir.path(), folder})
        QCOMPARE(::chmod(QFile::encodeName(p).constData(), 0777), 0);
    for (const char *f : {"FIRMA.FDB", "FIRMA01.FDB"})
        QCOMPARE(::chmod(QFile::encodeName(folder + "/" + f).constData(), 0666), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder + "/.firebird-lock").constData(), 0755), 0);
    r = orvVeri({"demo", folder, "--personel", "1"}, {}, withoutLockFolder(), "nobody");
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("Veri klasörünün kilit klasörüne bu kullanıcı hesabı yazamıyor: " +
                            folder + "/.firebird-lock\n") &&
                 r.err.contains("Permission denied"),
             qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestOrvVeri)
#include "tst_orvveri.moc"

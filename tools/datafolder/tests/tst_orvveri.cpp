// The orv-veri program as a user runs it: exit codes, messages on stderr,
// and the block of sign-in details it prints.

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run orvVeri(const QStringList &args, const QString &workingDirectory = {})
{
    QProcess p;
    p.setWorkingDirectory(workingDirectory);
    p.start(QStringLiteral(ORV_VERI_PATH), args);
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class TestOrvVeri : public QObject
{
    Q_OBJECT

private slots:
    void wrongCommandLines_data();
    void wrongCommandLines();
    void createFillAndPointAtAFolder();
};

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

QTEST_GUILESS_MAIN(TestOrvVeri)
#include "tst_orvveri.moc"

// Several users on a Firebird server. The test starts a server of its own on a
// loopback port (its configuration, security database and lock folder in a
// temporary folder, so no system service is needed or touched), makes a data
// folder through it with orv-veri, signs in with the login of the settings,
// and runs two clients against one company database.
//
// It needs the server package (firebird3.0-server, installed by
// "scripts/install-deps.sh --tests") and isql-fb; without them it fails and
// says why.

#include "datafolder.h"
#include "runorvveri.h"

#include "app/giris.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/connection.h"
#include "fb/statement.h"
#include "settings/settingspaths.h"
#include "ui/main/anaform.h"
#include "widgets/testing/scripteddialogs.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

// A Firebird server process with a root folder of its own.
class FirebirdServer
{
public:
    ~FirebirdServer() { stop(); }

    // Starts the server with SYSDBA's password; returns why it could not, or
    // an empty text.
    QString start(const QString &password)
    {
        const QString binary = QStringLiteral(FIREBIRD_SERVER);
        const QString installed = QStringLiteral(FIREBIRD_ROOT);
        if (!QFileInfo(binary).isExecutable())
            return QStringLiteral("no Firebird server at %1: install firebird3.0-server "
                                  "(scripts/install-deps.sh --tests does)")
                .arg(binary);
        if (!QFileInfo::exists(installed + QStringLiteral("/plugins")))
            return QStringLiteral("no Firebird plugins under %1").arg(installed);
        const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (isql.isEmpty())
            return QStringLiteral("isql-fb not found: install firebird3.0-utils");
        if (!m_root.isValid())
            return QStringLiteral("no temporary folder");

        // The installed files, our own configuration.
        const QDir root(m_root.path());
        for (const char *name : {"plugins", "intl", "lib", "UDF", "firebird.msg", "plugins.conf"}) {
            const QString target = installed + QLatin1Char('/') + QLatin1String(name);
            if (QFileInfo::exists(target) && !QFile::link(target, root.filePath(name)))
                return QStringLiteral("cannot link %1").arg(target);
        }
        m_port = freePort();
        if (m_port == 0)
            return QStringLiteral("no free loopback port");
        const QString security = root.filePath(QStringLiteral("security3.fdb"));
        if (!write(root.filePath(QStringLiteral("firebird.conf")),
                   QStringLiteral("RemoteServicePort = %1\n"
                                  "RemoteBindAddress = 127.0.0.1\n"
                                  "SecurityDatabase = %2\n")
                       .arg(m_port)
                       .arg(security)) ||
            !write(root.filePath(QStringLiteral("databases.conf")), QString()) ||
            !root.mkpath(QStringLiteral("lock")))
            return QStringLiteral("cannot write the configuration into %1").arg(root.path());

        // A security database of its own, with SYSDBA's password.
        QProcess setup;
        setup.setProcessEnvironment(environment());
        setup.setProcessChannelMode(QProcess::MergedChannels);
        setup.start(isql,
                    {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
        setup.write(QStringLiteral("create database '%1';\n"
                                   "create user SYSDBA password '%2' using plugin Srp;\n"
                                   "commit;\nexit;\n")
                        .arg(security, password)
                        .toUtf8());
        setup.closeWriteChannel();
        if (!setup.waitForFinished(60000) || setup.exitCode() != 0 || !QFileInfo::exists(security))
            return QStringLiteral("cannot make the security database with isql-fb: %1")
                .arg(QString::fromUtf8(setup.readAll()));

        m_server.setProcessEnvironment(environment());
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(binary, {});
        if (!m_server.waitForStarted(10000))
            return QStringLiteral("cannot start %1: %2").arg(binary, m_server.errorString());
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            if (m_server.state() != QProcess::Running)
                return QStringLiteral("the server stopped at once: %1")
                    .arg(QString::fromUtf8(m_server.readAll()));
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
            if (probe.waitForConnected(200))
                return {};
            QTest::qWait(100);
        }
        return QStringLiteral("the server does not answer on port %1").arg(m_port);
    }

    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }

    // A folder on this server, as the program writes it: "127.0.0.1/port:/path".
    QString address(const QString &folder) const
    {
        return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(folder);
    }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), m_root.path());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), m_root.filePath(QStringLiteral("lock")));
        return env;
    }
    static quint16 freePort()
    {
        QTcpServer s;
        return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : 0;
    }
    static bool write(const QString &path, const QString &text)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
    }

    QTemporaryDir m_root;
    QProcess m_server;
    quint16 m_port = 0;
};

QString refusal(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(no error)");
}

} // namespace

class TestServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void toolWorksThroughTheServer();
    void signInUsesTheLoginOfTheSettings();
    void twoUsersNeverLoseAnUpdate();

private:
    QVariant committed(const QString &sql);

    FirebirdServer m_server;
    QTemporaryDir m_dir;
    ServerLogin m_login{QStringLiteral("SYSDBA"), QStringLiteral("Ofis-2024")};
    QString m_folder; // the data folder on the server
    QString m_company;
};

void TestServer::initTestCase()
{
    const QString why = m_server.start(m_login.password);
    if (!why.isEmpty())
        QFAIL(qPrintable(QStringLiteral("Cannot run a Firebird server on this machine: ") + why));
    // The folders are the server's to have: made beforehand, as the setup
    // script makes them.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("veri/Bos_Data")));
    m_folder = m_server.address(m_dir.filePath(QStringLiteral("veri")));
    const Run made = orvVeri({"olustur", m_folder, "--kullanici", "ADMIN", "--sifre", "gizli1",
                              "--sunucu-sifre", m_login.password});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    for (const char *file : {"veri/FIRMA.FDB", "veri/Bos_Data/DATA.FDB", "veri/FIRMA01.FDB"})
        QVERIFY2(QFileInfo::exists(m_dir.filePath(QString::fromLatin1(file))), file);
    m_company = m_server.address(m_dir.filePath(QStringLiteral("veri/FIRMA01.FDB")));
}

void TestServer::cleanupTestCase()
{
    m_server.stop();
}

QVariant TestServer::committed(const QString &sql)
{
    fb::Connection c;
    fb::ConnectOptions o;
    o.database = m_company;
    o.password = m_login.password;
    c.open(o);
    fb::Transaction t(&c);
    fb::Statement s(c, t, sql);
    s.open();
    return s.fetch() ? s.value(0) : QVariant();
}

void TestServer::toolWorksThroughTheServer()
{
    const Run demo = orvVeri({"demo", m_folder, "--personel", "25", "--arac", "3", "--is-karti",
                              "40", "--sunucu-sifre", m_login.password});
    QVERIFY2(demo.exitCode == 0, qPrintable(demo.err));
    QCOMPARE(committed("select count(*) from personel").toInt(), 25);
    QCOMPARE(committed("select count(*) from arac_hareket").toInt(), 40);

    // The program's default password is not this server's: refused, and said so.
    const Run noLogin = orvVeri({"demo", m_folder, "--personel", "1", "--ekle"});
    QCOMPARE(noLogin.exitCode, 1);
    QVERIFY2(noLogin.err.contains("Firma listesi okunamadı") &&
                 noLogin.err.contains("user name and password are not defined"),
             qPrintable(noLogin.err));

    // A folder that holds a data folder already is left alone.
    const Run again = orvVeri({"olustur", m_folder, "--sunucu-sifre", m_login.password});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains("Firma listesi oluşturulamadı"), qPrintable(again.err));
    QCOMPARE(committed("select count(*) from personel").toInt(), 25);
    QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("veri/Bos_Data/DATA.FDB"))));

    // A folder without Bos_Data: said what the server needs, and the
    // catalogue made before the failing step is taken back.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("yarim")));
    const Run half = orvVeri({"olustur", m_server.address(m_dir.filePath(QStringLiteral("yarim"))),
                              "--sunucu-sifre", m_login.password});
    QCOMPARE(half.exitCode, 1);
    QVERIFY2(half.err.contains("Boş veri tabanı oluşturulamadı") &&
                 half.err.contains("içinde Bos_Data klasörü olmalı"),
             qPrintable(half.err));
    QVERIFY(QDir(m_dir.filePath(QStringLiteral("yarim"))).isEmpty());
}

void TestServer::signInUsesTheLoginOfTheSettings()
{
    QTemporaryDir program;
    const Run settings =
        orvVeri({"ayar", program.path(), m_folder, "--sunucu-sifre", m_login.password});
    QVERIFY2(settings.exitCode == 0, qPrintable(settings.err));
    ScriptedDialogs dialogs;
    {
        TFrm_Giris w(program.filePath(QStringLiteral("Ayarlar")));
        w.show();
        QTRY_COMPARE(w.cxComboBox1->count(), 1); // the catalogue read through the server
        w.cxComboBox1->setEditText(QStringLiteral("01"));
        w.cxTextEdit1->setText(QStringLiteral("ADMIN"));
        w.cxTextEdit2->setText(QStringLiteral("gizli1"));
        w.cxButton1->click();
        QVERIFY(FRMANAFORM);
        QVERIFY(Frm_DataModule->Database.isOpen());
        QCOMPARE(Frm_DataModule->Database.options().database, m_company);
        QCOMPARE(Frm_DataModule->Tbl_Personel.recordCount(), 25);
    }
    QVERIFY2(dialogs.calls.isEmpty(), qPrintable(dialogs.calls.value(0).text));
    delete FRMANAFORM;
    delete Frm_DataModule;
    delete Frm_DataModule_Firma;
}

// Two workstations on one company: a conflict fails at once, a save or a
// delete over the other's committed change is refused, and in the end the
// database holds both users' changes.
void TestServer::twoUsersNeverLoseAnUpdate()
{
    TFrm_DataModule a, b;
    a.connectCompany(m_company, m_login);
    b.connectCompany(m_company, m_login);
    ds::DataSet &pa = a.Tbl_Personel;
    ds::DataSet &pb = b.Tbl_Personel;
    pa.open();
    pb.open();
    const int first = pa.keyValue().toInt();
    QCOMPARE(pb.keyValue().toInt(), first);

    // A changes the name and posts, not yet committed: B's save fails at once.
    pa.setFieldText("ADI_SOYADI", "A'NIN ADI");
    pa.post();
    pb.setFieldText("TELEFON", "0 555 000 11 22");
    QElapsedTimer timer;
    timer.start();
    QString m = refusal([&] { pb.post(); });
    QVERIFY(timer.elapsed() < 3000);
    QVERIFY2(m.startsWith("Bu kayıt şu anda başka bir kullanıcı tarafından değiştiriliyor"),
             qPrintable(m));
    QCOMPARE(pb.state(), ds::DataSet::State::Edit);

    // A saves; B's save over the name it read is refused, not applied.
    a.pFIBTransaction1.commitRetaining();
    m = refusal([&] { pb.post(); });
    QVERIFY2(m.startsWith("Kayıt kaydedilemedi: bu kayıt, siz düzenlerken başka bir kullanıcı"),
             qPrintable(m));
    QCOMPARE(pb.state(), ds::DataSet::State::Edit);
    QCOMPARE(
        committed(QString("select adi_soyadi from personel where id = %1").arg(first)).toString(),
        QString("A'NIN ADI"));

    // B cancels, sees A's name, types the telephone again and saves.
    b.pFIBTransaction1.rollbackRetaining();
    pb.cancel();
    pb.fullRefresh();
    QCOMPARE(pb.fieldText("ADI_SOYADI"), QString("A'NIN ADI"));
    pb.setFieldText("TELEFON", "0 555 000 11 22");
    pb.post();
    b.pFIBTransaction1.commitRetaining();

    // A, still holding the row as it saved it, tries to delete it: refused.
    m = refusal([&] { pa.remove(); });
    QVERIFY2(m.startsWith("Kayıt silinemedi: bu kayıt, okunduktan sonra"), qPrintable(m));
    QCOMPARE(pa.fieldText("TELEFON"), QString("0 555 000 11 22")); // A now sees B's change
    a.pFIBTransaction1.commitRetaining();

    // Nothing was lost.
    QCOMPARE(committed(QString("select adi_soyadi || ' / ' || telefon from personel "
                               "where id = %1")
                           .arg(first))
                 .toString(),
             QString("A'NIN ADI / 0 555 000 11 22"));
    QCOMPARE(committed("select count(*) from personel").toInt(), 25);
}

QTEST_MAIN(TestServer)
#include "tst_server.moc"

// The sign-in window against a real catalogue and company database: what it
// lists and loads when shown, every way OK can end, the keys, and what lands
// in Acilis.ini.

#include "app/giris.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "settings/inifile.h"
#include "settings/settingspaths.h"
#include "signinfixture.h"
#include "ui/main/anaform.h"
#include "widgets/testing/scripteddialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <memory>

using Kind = ScriptedDialogs::Kind;

// Collects the addresses the window asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Named open so that QDesktopServices::setUrlHandler can call it by its slot name.
    void open(const QUrl &url) { urls << url; }
};

// The data folder and its databases are built once in initTestCase and shared by every test. Each
// test gets a fresh settings folder from init. cleanup deletes the main window and both data
// modules, as the program's end does.
class TestGiris : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAtFirstStart();
    void signIn_data();
    void signIn();
    void rememberedAtNextStart_data();
    void rememberedAtNextStart();
    void storedValues_data();
    void storedValues();
    void silentStops_data();
    void silentStops();
    void rejectedCredentials_data();
    void rejectedCredentials();
    void companyConnectFails_data();
    void companyConnectFails();
    void catalogueUnavailable_data();
    void catalogueUnavailable();
    void keys_data();
    void keys();
    void cancelLeavesSettingsAlone_data();
    void cancelLeavesSettingsAlone();
    void mainWindowFailsToOpen();
    void settingsCannotBeWritten();
    void links();

private:
    std::unique_ptr<TFrm_Giris> openWindow();
    static void type(QWidget *widget, const QString &text);
    static void fill(TFrm_Giris &w, const QString &code, const QString &user,
                     const QString &password, bool remember);
    static QString focusName(const TFrm_Giris &w);
    static int mainWindowCount();
    // True only while the company data module exists and its database connection is open.
    static bool companyConnected() { return Frm_DataModule && Frm_DataModule->Database.isOpen(); }
    static QByteArray readAll(const QString &path);
    static void writeFile(const QString &path, const QByteArray &bytes);
    QString acilis() const { return openingSettingsFile(m_settings); }
    // Reads a key of the ACILIS section, or the marker <yok> when the key or the file is absent.
    QString stored(const char *key) const
    {
        return IniFile::readString(acilis(), "ACILIS", QString::fromLatin1(key), "<yok>");
    }
    void writeAcilis(const QString &animsa, const QString &firma, const QString &kullanici,
                     const QString &sifre);

    // Made once in initTestCase and shared by every test.
    QTemporaryDir m_dataDir;
    QString m_data;
    // Replaced in each init, so an Acilis.ini written by one test never reaches the next.
    std::unique_ptr<QTemporaryDir> m_settingsDir;
    QString m_settings;
    // The application title, which the standard error box uses as its caption.
    QString m_title;
};

// --- Helpers ------------------------------------------------------------------

std::unique_ptr<TFrm_Giris> TestGiris::openWindow()
{
    // processEvents runs the queued FormShow, so the code list, the remembered values and any
    // error box are in place when this returns.
    auto w = std::make_unique<TFrm_Giris>(m_settings);
    w->show();
    QCoreApplication::processEvents(); // the show steps run once the window is up
    w->activateWindow();
    // QVERIFY returns from the function it is in when it fails. The lambda keeps that return apart
    // from this function's return type; a failure is still recorded.
    [&] { QVERIFY(QTest::qWaitForWindowActive(w.get())); }();
    return w;
}

// Types text a character at a time (Turkish letters included).
void TestGiris::type(QWidget *widget, const QString &text)
{
    // Each character goes as its own press and release with Key_unknown and the character as text,
    // so letters such as ş reach the widget without a matching key code.
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void TestGiris::fill(TFrm_Giris &w, const QString &code, const QString &user,
                     const QString &password, bool remember)
{
    // The code box is emptied through its edit text, which leaves the list of codes in place.
    w.cxComboBox1->setEditText(QString());
    type(w.cxComboBox1->lineEdit(), code);
    w.cxTextEdit1->clear();
    type(w.cxTextEdit1, user);
    w.cxTextEdit2->clear();
    type(w.cxTextEdit2, password);
    w.cb1->setChecked(remember);
    // Confirms the typed text arrived unchanged, so a later failure points at the window rather
    // than at the typing.
    QCOMPARE(w.cxComboBox1->currentText(), code);
    QCOMPARE(w.cxTextEdit1->text(), user);
    QCOMPARE(w.cxTextEdit2->text(), password);
}

QString TestGiris::focusName(const TFrm_Giris &w)
{
    QWidget *f = w.focusWidget();
    // An editable combo box passes its focus to its inner line edit; that edit is mapped back so
    // tests can compare against the name cxComboBox1.
    if (f && f == w.cxComboBox1->lineEdit())
        f = w.cxComboBox1;
    return f ? f->objectName() : QString();
}

int TestGiris::mainWindowCount()
{
    int n = 0;
    // Counts top-level widgets of the main window type, shown or hidden.
    for (QWidget *w : QApplication::topLevelWidgets())
        n += qobject_cast<TFRMANAFORM *>(w) != nullptr;
    return n;
}

QByteArray TestGiris::readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened, a missing one included, reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestGiris::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed check here only returns from this helper; the failure is recorded and the calling
    // test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

void TestGiris::writeAcilis(const QString &animsa, const QString &firma, const QString &kullanici,
                            const QString &sifre)
{
    // Writes the four keys as UTF-8 with each value placed verbatim, so tests can give stored
    // values the window itself would never write.
    writeFile(acilis(), QStringLiteral("[ACILIS]\nANIMSA=%1\nFIRMA=%2\nKULLANICI=%3\nSIFRE=%4\n")
                            .arg(animsa, firma, kullanici, sifre)
                            .toUtf8());
}

// --- Fixture ----------------------------------------------------------------------

void TestGiris::initTestCase()
{
    m_title = QString::fromUtf8(ApplicationTitle);
    QVERIFY(m_dataDir.isValid());
    m_data = m_dataDir.path();
    signin_fixture::createDataFolder(m_data);
}

void TestGiris::init()
{
    // A new temporary folder for each test. Replacing the pointer removes the previous folder, so
    // Acilis.ini always starts absent.
    m_settingsDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_settingsDir->isValid());
    m_settings = m_settingsDir->path();
    // Only Db_Ayar.ini is written; Acilis.ini stays absent until a test or a sign-in creates it.
    signin_fixture::writeDbSettings(m_settings, m_data);
}

void TestGiris::cleanup()
{
    // What the end of the program does: the main window, then the modules.
    delete FRMANAFORM;
    delete Frm_DataModule;
    delete Frm_DataModule_Firma;
    // Also proves that deleting FRMANAFORM left no other main window behind.
    QCOMPARE(mainWindowCount(), 0);
}

// --- Tests ------------------------------------------------------------------------

void TestGiris::windowAtFirstStart()
{
    ScriptedDialogs dialogs;
    auto w = openWindow();
    QVERIFY(Frm_Giris == w.get());
    QCOMPARE(w->windowTitle(), QStringLiteral("ORV Daredaz - Personel Araç Takip 5.0.1"));
    // The caption has a title but neither a close button nor a system menu. Equal minimum and
    // maximum sizes prove the fixed-size layout.
    QVERIFY(w->windowFlags().testFlag(Qt::CustomizeWindowHint));
    QVERIFY(w->windowFlags().testFlag(Qt::WindowTitleHint));
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    QCOMPARE(w->minimumSize(), w->maximumSize());

    // The controls others find by name, with their texts.
    QCOMPARE(w->findChild<QComboBox *>("cxComboBox1"), w->cxComboBox1);
    QVERIFY(w->cxComboBox1->isEditable());
    QCOMPARE(w->findChild<QLineEdit *>("cxTextEdit1"), w->cxTextEdit1);
    QCOMPARE(w->findChild<QLineEdit *>("cxTextEdit2"), w->cxTextEdit2);
    QCOMPARE(w->cxTextEdit2->echoMode(), QLineEdit::Password);
    QCOMPARE(w->findChild<QCheckBox *>("cb1")->text(),
             QStringLiteral("Kullanıcı Bilgilerini Anımsa "));
    QVERIFY(!w->cb1->isChecked());
    QCOMPARE(w->findChild<QPushButton *>("cxButton1")->text(), QStringLiteral("&Tamam"));
    QCOMPARE(w->findChild<QPushButton *>("cxButton2")->text(), QStringLiteral("İ&ptal"));
    // Label texts are gathered from every QLabel, so each label counts wherever it sits in the
    // layouts.
    QStringList labels;
    for (const QLabel *l : w->findChildren<QLabel *>())
        labels << l->text();
    for (const char *t :
         {"Firma Kodu :", "Kullanıcı Adı:", "Şifre           :", "Web Sitemiz :", "E-Mail  :"})
        QVERIFY2(labels.contains(QString::fromUtf8(t)), t);
    QCOMPARE(w->findChild<QGroupBox *>()->title(), QStringLiteral(" Kullanıcı Girişi "));
    // OK lies left of cancel, and cancel ends within 30 pixels of the window's right edge.
    QVERIFY(w->cxButton1->geometry().right() < w->cxButton2->geometry().left());
    QVERIFY(w->cxButton2->geometry().right() > w->width() - 30);

    // The catalogue's codes, in its order; nothing put into the box.
    QStringList codes;
    for (int i = 0; i < w->cxComboBox1->count(); ++i)
        codes << w->cxComboBox1->itemText(i);
    // The catalogue's order is kept, so Merkez comes before 04.
    QCOMPARE(codes, (QStringList{"01", "02", "03", "Merkez", "04"}));
    QCOMPARE(w->cxComboBox1->currentText(), QString());
    QCOMPARE(w->dataFolder(), m_data);
    QVERIFY(dialogs.calls.isEmpty());
    // Showing connects only the catalogue; only OK connects the company database.
    QVERIFY(!companyConnected());

    // Focus starts in the company code box; Tab runs code, user, password,
    // remember, cancel, OK.
    QCOMPARE(focusName(*w), QStringLiteral("cxComboBox1"));
    QStringList chain;
    // Six Tab presses walk the whole chain and land back in the code box, which shows that the
    // chain is closed.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        chain << focusName(*w);
    }
    QCOMPARE(chain, (QStringList{"cxTextEdit1", "cxTextEdit2", "cb1", "cxButton2", "cxButton1",
                                 "cxComboBox1"}));
}

void TestGiris::signIn_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("storedFile"); // Acilis.ini afterwards
    QTest::addColumn<int>("infoBoxes");

    // SIFRE holds the password not as typed; these rows pin the exact text written for each case.
    QTest::newRow("remembered") << "01"
                                << "ali"
                                << "123" << true
                                << "[ACILIS]\nANIMSA=True\nFIRMA=01\nKULLANICI=ali\nSIFRE=CJ8p\n"
                                << 0;
    // Unticked, the file is still written, with ANIMSA=False and the other three keys emptied.
    QTest::newRow("not remembered")
        << "01"
        << "ali"
        << "123" << false << "[ACILIS]\nANIMSA=False\nFIRMA=\nKULLANICI=\nSIFRE=\n"
        << 0;
    // Merkez leads to the same company database as 01. The file is read back as UTF-8, so the
    // Turkish user name must be stored as UTF-8 without change.
    QTest::newRow("Turkish letters") << "Merkez"
                                     << "Şükrü"
                                     << "çay" << true
                                     << "[ACILIS]\nANIMSA=True\nFIRMA=Merkez\nKULLANICI=Şükrü\n"
                                        "SIFRE=vs5v\n"
                                     << 0;
    // The password cannot be kept in the encoding: stored empty, the user is
    // told, and the sign-in goes through.
    QTest::newRow("password not encodable") << "01"
                                            << "deniz"
                                            << "ə1" << true
                                            << "[ACILIS]\nANIMSA=True\nFIRMA=01\nKULLANICI=deniz\n"
                                               "SIFRE=\n"
                                            << 1;
}

void TestGiris::signIn()
{
    QFETCH(QString, code);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, remember);
    QFETCH(QString, storedFile);
    QFETCH(int, infoBoxes);

    ScriptedDialogs dialogs;
    auto w = openWindow();
    fill(*w, code, user, password, remember);
    w->cxButton1->click();

    // Only the information box about the unkept password may appear; any other box fails the row.
    QCOMPARE(dialogs.calls.size(), infoBoxes);
    for (const ScriptedDialogs::Call &c : dialogs.calls) {
        QCOMPARE(c.caption, QStringLiteral("Bilgi"));
        QCOMPARE(c.icon, Dialogs::Icon::Information);
    }
    // An accepted sign-in hides this window and leaves exactly one visible main window.
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(!w->isVisible());
    QCOMPARE(mainWindowCount(), 1);
    QVERIFY(FRMANAFORM && FRMANAFORM->isVisible());
    QVERIFY(companyConnected());
    // Both Merkez and 01 lead to FIRMA01, so every row checks the same path and its single person.
    QCOMPARE(Frm_DataModule->Database.options().database,
             companyDatabasePath(m_data, QStringLiteral("FIRMA01")));
    QCOMPARE(Frm_DataModule->Tbl_Personel.recordCount(), 1);
    QVERIFY(Frm_DataModule->Tbl_Arac.isOpen());
    QVERIFY(!Frm_DataModule->Tbl_Arac_Hareket.isOpen()); // read when its tab is shown
    QVERIFY(Frm_DataModule->Tbl_IsTipi.isOpen());
    // The whole file is compared, so the section line, the key order and the final newline all
    // count.
    QCOMPARE(QString::fromUtf8(readAll(acilis())), storedFile);
}

void TestGiris::rememberedAtNextStart_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("remembered") << true;
    QTest::newRow("not remembered") << false;
}

void TestGiris::rememberedAtNextStart()
{
    QFETCH(bool, remember);
    ScriptedDialogs dialogs;
    {
        // The first window lives only in this block, so it is destroyed before the second one
        // opens, as across two runs.
        auto first = openWindow();
        fill(*first, "01", "ali", "123", remember);
        first->cxButton1->click();
        QCOMPARE(first->result(), int(QDialog::Accepted));
    }
    // cleanup is called directly to end the first run; the framework calls it once more after the
    // test for the second run's objects.
    cleanup(); // the program ends

    auto w = openWindow();
    QCOMPARE(w->cb1->isChecked(), remember);
    // Unticked, the first sign-in emptied the stored values, so nothing is loaded.
    QCOMPARE(w->cxComboBox1->currentText(), remember ? "01" : "");
    QCOMPARE(w->cxTextEdit1->text(), remember ? "ali" : "");
    QCOMPARE(w->cxTextEdit2->text(), remember ? "123" : "");
    // With the box ticked, FormShow moves the focus to OK.
    QCOMPARE(focusName(*w), remember ? "cxButton1" : "cxComboBox1");
    if (remember) {
        // A single Enter signs in.
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(mainWindowCount(), 1);
    }
    QVERIFY(dialogs.calls.isEmpty());
}

void TestGiris::storedValues_data()
{
    QTest::addColumn<QString>("animsa");
    QTest::addColumn<QString>("sifre");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("password");

    QTest::newRow("True") << "True"
                          << "CJ8p" << true << "123";
    QTest::newRow("False") << "False"
                           << "CJ8p" << false << "123";
    // ANIMSA ticks the box only for exactly True and unticks it only for exactly False. Any other
    // text leaves the box as created, which is unticked.
    QTest::newRow("small letters") << "true"
                                   << "CJ8p" << false << "123";
    QTest::newRow("capitals") << "TRUE"
                              << "CJ8p" << false << "123";
    QTest::newRow("empty") << ""
                           << "" << false << "";
    // Malformed SIFRE texts still load without any error box; the expected passwords pin what
    // loading makes of them.
    QTest::newRow("symbol outside the alphabet") << "True"
                                                 << "OM9Z=x" << true << "abc";
    QTest::newRow("one symbol") << "True"
                                << "C" << true << "";
    QTest::newRow("Turkish password") << "True"
                                      << "vs5v" << true << "çay";
}

void TestGiris::storedValues()
{
    QFETCH(QString, animsa);
    QFETCH(QString, sifre);
    QFETCH(bool, ticked);
    QFETCH(QString, password);

    // Company and user are the same in every row; only ANIMSA and SIFRE vary.
    writeAcilis(animsa, "01", "ali", sifre);
    ScriptedDialogs dialogs;
    auto w = openWindow();
    QCOMPARE(w->cb1->isChecked(), ticked);
    QCOMPARE(w->cxComboBox1->currentText(), QStringLiteral("01"));
    QCOMPARE(w->cxTextEdit1->text(), QStringLiteral("ali"));
    QCOMPARE(w->cxTextEdit2->text(), password);
    // Focus moves to OK only when the box ends up ticked, so that a single Enter signs in.
    QCOMPARE(focusName(*w), ticked ? "cxButton1" : "cxComboBox1");
    QVERIFY(dialogs.calls.isEmpty());
}

void TestGiris::silentStops_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    // Company codes are matched exactly, so a change of case or a blank makes the code unknown.
    // These stops, like the empty fields, show no box at all.
    QTest::newRow("code in small letters") << "merkez"
                                           << "ali"
                                           << "123";
    QTest::newRow("code in capitals") << "MERKEZ"
                                      << "ali"
                                      << "123";
    QTest::newRow("blank after code") << "01 "
                                      << "ali"
                                      << "123";
    QTest::newRow("blank before code") << " 01"
                                       << "ali"
                                       << "123";
    QTest::newRow("unknown code") << "99"
                                  << "ali"
                                  << "123";
    QTest::newRow("no code") << ""
                             << "ali"
                             << "123";
    QTest::newRow("no user") << "01"
                             << ""
                             << "123";
    QTest::newRow("no password") << "01"
                                 << "ali"
                                 << "";
    // An empty typed password stops before the users are looked up, even for a user whose stored
    // password is NULL.
    QTest::newRow("user without password") << "01"
                                           << "bos"
                                           << "";
}

void TestGiris::silentStops()
{
    QFETCH(QString, code);
    QFETCH(QString, user);
    QFETCH(QString, password);

    ScriptedDialogs dialogs;
    auto w = openWindow();
    fill(*w, code, user, password, true);
    // The focus is put on the check box first; finding it still there afterwards shows that no
    // step moved it.
    w->cb1->setFocus();
    w->cxButton1->click();

    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(focusName(*w), QStringLiteral("cb1"));
    QVERIFY(w->isVisible());
    QCOMPARE(mainWindowCount(), 0);
    QVERIFY(!companyConnected());
    // No Acilis.ini at all: the remembered values are written only after a completed sign-in.
    QVERIFY(!QFile::exists(acilis()));
}

void TestGiris::rejectedCredentials_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    const QString noUser = QStringLiteral("Yanlış Kullanıcı Adı");
    const QString noPassword = QStringLiteral("Yanlış Şifre");
    // User names are compared exactly too, so a change of case or a trailing blank counts as an
    // unknown user.
    QTest::newRow("user in another case") << "01"
                                          << "Ali"
                                          << "123" << noUser << "cxTextEdit1";
    QTest::newRow("blank after user") << "01"
                                      << "ali "
                                      << "123" << noUser << "cxTextEdit1";
    QTest::newRow("unknown user") << "01"
                                  << "veli"
                                  << "123" << noUser << "cxTextEdit1";
    QTest::newRow("wrong password") << "01"
                                    << "ali"
                                    << "1234" << noPassword << "cxTextEdit2";
    QTest::newRow("blank after password") << "01"
                                          << "ali"
                                          << "123 " << noPassword << "cxTextEdit2";
    QTest::newRow("password in capitals") << "Merkez"
                                          << "Şükrü"
                                          << "ÇAY" << noPassword << "cxTextEdit2";
    // A NULL stored password reads as an empty string, which never equals a non-empty typed one.
    QTest::newRow("user without password") << "01"
                                           << "bos"
                                           << "x" << noPassword << "cxTextEdit2";
}

void TestGiris::rejectedCredentials()
{
    QFETCH(QString, code);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    ScriptedDialogs dialogs;
    auto w = openWindow();
    fill(*w, code, user, password, true);
    // Focus starts on OK; the message moves it to the field at fault.
    w->cxButton1->setFocus();
    w->cxButton1->click();

    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].kind, Kind::Message);
    QCOMPARE(dialogs.calls[0].text, message);
    QCOMPARE(dialogs.calls[0].caption, QStringLiteral("Uyarı"));
    QCOMPARE(dialogs.calls[0].icon, Dialogs::Icon::Error);
    QCOMPARE(dialogs.calls[0].parent, w.get());
    QCOMPARE(focusName(*w), focus);
    QVERIFY(w->isVisible());
    QCOMPARE(mainWindowCount(), 0);
    QVERIFY(!companyConnected());
    QVERIFY(!QFile::exists(acilis()));
}

void TestGiris::companyConnectFails_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("errorPart");

    // Both codes pass the name and password checks and fail only in connectCompany; errorPart is a
    // piece of the error text, not all of it.
    QTest::newRow("empty DATA_YOL") << "02"
                                    << "Geçersiz veri tabanı adı";
    QTest::newRow("missing file") << "03"
                                  << "EKSIK.FDB";
}

void TestGiris::companyConnectFails()
{
    QFETCH(QString, code);
    QFETCH(QString, errorPart);

    ScriptedDialogs dialogs;
    auto w = openWindow();
    fill(*w, code, "ali", "123", true);
    w->cxButton1->click();

    QCOMPARE(dialogs.calls.size(), 1);
    // Database errors go to the standard error box, captioned with the application title.
    QCOMPARE(dialogs.calls[0].caption, m_title);
    QCOMPARE(dialogs.calls[0].icon, Dialogs::Icon::Error);
    QVERIFY2(dialogs.calls[0].text.contains(errorPart), qPrintable(dialogs.calls[0].text));
    QVERIFY(w->isVisible());
    QCOMPARE(mainWindowCount(), 0);
    QVERIFY(!companyConnected());
    QVERIFY(!QFile::exists(acilis()));

    // The window stays for another try.
    fill(*w, "01", "ali", "123", true);
    w->cxButton1->click();
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(mainWindowCount(), 1);
}

void TestGiris::catalogueUnavailable_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("sentence"); // what the error box begins with
    // An empty sentence is a prefix of any text, so without Db_Ayar.ini the row checks only that
    // some message is shown.
    QTest::newRow("no Db_Ayar.ini") << "noSettings"
                                    << "";
    QTest::newRow("data folder missing") << "missingFolder"
                                         << "Veri klasörü bulunamadı: ";
    QTest::newRow("no FIRMA.FDB") << "noCatalogue"
                                  << "Veritabanı dosyası bulunamadı.";
    QTest::newRow("FIRMA.FDB not a database") << "notDatabase"
                                              << "Dosya bir veritabanı değil ya da bozulmuş.";
}

void TestGiris::catalogueUnavailable()
{
    QFETCH(QString, setup);

    QTemporaryDir other;
    // A path inside a real temporary folder that is never created, so this data folder surely does
    // not exist.
    const QString missing = other.filePath("yok");
    if (setup == "noSettings") {
        QVERIFY(QFile::remove(dbSettingsFile(m_settings)));
    } else if (setup == "missingFolder") {
        signin_fixture::writeDbSettings(m_settings, missing);
    } else if (setup == "noCatalogue") {
        signin_fixture::writeDbSettings(m_settings, other.path());
    } else {
        // 4096 bytes of x under the catalogue's name: a file that exists but is not a database.
        writeFile(firmDatabasePath(other.path()), QByteArray(4096, 'x'));
        signin_fixture::writeDbSettings(m_settings, other.path());
    }
    // Remembered values are written first, so the test can show that showing never loads them and
    // OK never rewrites them.
    writeAcilis("True", "01", "ali", "CJ8p");
    const QByteArray acilisBefore = readAll(acilis());

    // A mistyped data folder must not be created for the engine's lock files.
    const QByteArray lockSetting = qgetenv("FIREBIRD_LOCK");
    // Cleared only while the window is shown, then put back for the tests that follow.
    qunsetenv("FIREBIRD_LOCK");
    ScriptedDialogs dialogs;
    auto w = openWindow();
    qputenv("FIREBIRD_LOCK", lockSetting);
    QVERIFY(!QFileInfo::exists(missing));

    // Shown in the error box; the rest of the showing is skipped.
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].caption, m_title);
    QCOMPARE(dialogs.calls[0].icon, Dialogs::Icon::Error);
    QVERIFY(!dialogs.calls[0].text.isEmpty());
    QFETCH(QString, sentence);
    QVERIFY2(dialogs.calls[0].text.startsWith(sentence), qPrintable(dialogs.calls[0].text));
    QVERIFY(w->isVisible());
    // The failure came before the list was filled and the remembered values were loaded, so every
    // control is as created.
    QCOMPARE(w->cxComboBox1->count(), 0);
    QCOMPARE(w->cxComboBox1->currentText(), QString());
    QCOMPARE(w->cxTextEdit1->text(), QString());
    QVERIFY(!w->cb1->isChecked());
    QCOMPARE(focusName(*w), QStringLiteral("cxComboBox1"));

    // Each OK fails at its first step, whatever was typed.
    fill(*w, "01", "ali", "123", true);
    // press counts the error boxes so far: one from showing plus one for each OK.
    for (int press = 2; press <= 3; ++press) {
        w->cxButton1->click();
        QCOMPARE(dialogs.calls.size(), press);
        QCOMPARE(dialogs.calls.last().caption, m_title);
        QCOMPARE(dialogs.calls.last().icon, Dialogs::Icon::Error);
        QVERIFY(w->isVisible());
    }
    QCOMPARE(mainWindowCount(), 0);

    w->cxButton2->click();
    QCOMPARE(w->result(), int(QDialog::Rejected));
    // Cancel leaves the remembered values byte for byte as they were written.
    QCOMPARE(readAll(acilis()), acilisBefore);
}

void TestGiris::keys_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("effect"); // the control focused afterwards, or "OK" pressed

    // Keypad Enter comes with the keypad modifier, which the filter leaves out when it looks for
    // other modifiers.
    const int none = Qt::NoModifier, keypad = Qt::KeypadModifier;
    QTest::newRow("code Enter") << "cxComboBox1" << int(Qt::Key_Return) << none << "01"
                                << "cxTextEdit1";
    // Enter takes the code as typed, not a list entry that differs in case.
    QTest::newRow("code Enter keeps case")
        << "cxComboBox1" << int(Qt::Key_Return) << none << "merkez"
        << "cxTextEdit1";
    QTest::newRow("code keypad Enter") << "cxComboBox1" << int(Qt::Key_Enter) << keypad << "01"
                                       << "cxTextEdit1";
    QTest::newRow("user Enter") << "cxTextEdit1" << int(Qt::Key_Return) << none << "01"
                                << "cxTextEdit2";
    QTest::newRow("user Down") << "cxTextEdit1" << int(Qt::Key_Down) << none << "01"
                               << "cxTextEdit2";
    QTest::newRow("user Up") << "cxTextEdit1" << int(Qt::Key_Up) << none << "01"
                             << "cxComboBox1";
    QTest::newRow("password Up") << "cxTextEdit2" << int(Qt::Key_Up) << none << "01"
                                 << "cxTextEdit1";
    // Down has no handling in the password field, so the focus stays there.
    QTest::newRow("password Down") << "cxTextEdit2" << int(Qt::Key_Down) << none << "01"
                                   << "cxTextEdit2";
    QTest::newRow("password Enter") << "cxTextEdit2" << int(Qt::Key_Return) << none << "01"
                                    << "OK";
    QTest::newRow("password keypad Enter") << "cxTextEdit2" << int(Qt::Key_Enter) << keypad << "01"
                                           << "OK";
    QTest::newRow("OK Enter") << "cxButton1" << int(Qt::Key_Return) << none << "01"
                              << "OK";
    // No button is the window's default: Enter elsewhere presses nothing.
    QTest::newRow("remember Enter") << "cb1" << int(Qt::Key_Return) << none << "01"
                                    << "cb1";
}

void TestGiris::keys()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, code);
    QFETCH(QString, effect);

    ScriptedDialogs dialogs;
    auto w = openWindow();
    fill(*w, code, "ali", "yanlis", false); // an OK press shows "Yanlış Şifre"
    QWidget *target = w->findChild<QWidget *>(control);
    QVERIFY(target);
    target->setFocus();
    QCOMPARE(focusName(*w), control);

    // The key goes straight to the control; for the code box, the filter on the combo box itself
    // answers.
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    if (effect == "OK") {
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.calls[0].text, QStringLiteral("Yanlış Şifre"));
    } else {
        QVERIFY(dialogs.calls.isEmpty());
        QCOMPARE(focusName(*w), effect);
    }
    QVERIFY(w->isVisible());
    // No key may change the typed code; in particular, Enter must not replace it with a list
    // entry.
    QCOMPARE(w->cxComboBox1->currentText(), code);
}

void TestGiris::cancelLeavesSettingsAlone_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("Acilis.ini present") << true;
    QTest::newRow("no Acilis.ini") << false;
}

void TestGiris::cancelLeavesSettingsAlone()
{
    QFETCH(bool, existing);
    // A hand-written comment line would be lost by any rewrite of the file, so its survival shows
    // that Cancel wrote nothing.
    const QByteArray before = "; elle yazildi\n[ACILIS]\nANIMSA=True\nFIRMA=01\n"
                              "KULLANICI=ali\nSIFRE=CJ8p\n";
    if (existing)
        writeFile(acilis(), before);

    ScriptedDialogs dialogs;
    auto w = openWindow();
    fill(*w, "01", "ali", "123", false);
    w->cxButton2->click();

    QCOMPARE(w->result(), int(QDialog::Rejected));
    QVERIFY(!w->isVisible());
    QCOMPARE(mainWindowCount(), 0);
    QVERIFY(!companyConnected());
    // Without a file beforehand, Cancel creates none.
    QCOMPARE(QFile::exists(acilis()), existing);
    if (existing)
        QCOMPARE(readAll(acilis()), before);
    QVERIFY(dialogs.calls.isEmpty());
}

// The company connects but the main window cannot open its data sets (the
// database lacks the tables): the half-opened window goes and the company is
// disconnected, so every further OK starts clean and at most one main window
// ever exists.
void TestGiris::mainWindowFailsToOpen()
{
    ScriptedDialogs dialogs;
    auto w = openWindow();
    fill(*w, "04", "ali", "123", true);
    // Two presses in a row show that the first failure left no main window or connection for the
    // second to trip over.
    for (int press = 1; press <= 2; ++press) {
        w->cxButton1->click();
        QCOMPARE(dialogs.calls.size(), press);
        QCOMPARE(dialogs.calls.last().caption, m_title);
        QCOMPARE(dialogs.calls.last().icon, Dialogs::Icon::Error);
        // Only the part of the text about the unknown table is checked.
        QVERIFY2(dialogs.calls.last().text.contains("Table unknown"),
                 qPrintable(dialogs.calls.last().text));
        QVERIFY(w->isVisible());
        QCOMPARE(mainWindowCount(), 0);
        QVERIFY(FRMANAFORM == nullptr);
        QVERIFY(!companyConnected());
        QVERIFY(!QFile::exists(acilis()));
    }

    // After that, a good company signs in at once, with no further box and exactly one main
    // window.
    fill(*w, "01", "ali", "123", true);
    w->cxButton1->click();
    QCOMPARE(dialogs.calls.size(), 2);
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(mainWindowCount(), 1);
    QCOMPARE(Frm_DataModule->Tbl_Personel.recordCount(), 1);
}

// Acilis.ini cannot be written (a folder stands in its place): the error is
// shown and the sign-in completes without the values; OK cannot make a second
// main window.
void TestGiris::settingsCannotBeWritten()
{
    // A folder named Acilis.ini makes both reading and writing that file fail.
    QVERIFY(QDir(m_settings).mkdir("Acilis.ini"));
    ScriptedDialogs dialogs;
    auto w = openWindow();
    QCOMPARE(dialogs.calls.size(), 1); // reading it at show fails too
    QCOMPARE(dialogs.calls[0].icon, Dialogs::Icon::Error);
    // Showing stops at the remembered values: the five codes are listed, while the box stays
    // empty.
    QCOMPARE(w->cxComboBox1->count(), 5);
    QCOMPARE(w->cxComboBox1->currentText(), QString()); // filling the list put nothing in
    dialogs.calls.clear();

    fill(*w, "01", "ali", "123", true);
    w->cxButton1->click();
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].caption, m_title);
    QCOMPARE(dialogs.calls[0].icon, Dialogs::Icon::Error);
    QVERIFY2(dialogs.calls[0].text.contains("Acilis.ini"), qPrintable(dialogs.calls[0].text));
    // The write error is shown, yet the sign-in is accepted and the main window stays open.
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(mainWindowCount(), 1);
    QVERIFY(FRMANAFORM->isVisible());
    QVERIFY(companyConnected());

    // Calling the slot again after success takes the early path: with FRMANAFORM set it only
    // accepts, so no second main window or connection appears.
    w->cxButton1Click();
    QCOMPARE(mainWindowCount(), 1);
    QVERIFY(companyConnected());
}

void TestGiris::links()
{
    UrlCatcher catcher;
    // Handlers for these schemes send every openUrl call to the catcher, so no browser or mail
    // program starts.
    for (const char *scheme : {"http", "https", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    ScriptedDialogs dialogs;
    auto w = openWindow();

    QCOMPARE(w->lblWeb->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(w->lblMail->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(w->lblWeb->text().contains("www.daredaz.com.tr"));
    QVERIFY(w->lblMail->text().contains("destek@daredaz.com.tr"));
    // Both links carry # as their target; the slots ignore it and open the window's own addresses.
    emit w->lblWeb->linkActivated("#");
    emit w->lblMail->linkActivated("#");

    // The handlers are removed before any check can return from the test early.
    for (const char *scheme : {"http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(catcher.urls.size(), 2);
    QCOMPARE(catcher.urls[0], QUrl("https://www.daredaz.com.tr"));
    const QUrl mail = catcher.urls[1];
    QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
    QCOMPARE(mail.path(), QStringLiteral("destek@daredaz.com.tr"));
    const QUrlQuery query(mail);
    // The subject is compared fully decoded, so it matches however its spaces are encoded in the
    // URL.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded),
             (QList<QPair<QString, QString>>{{"subject", "ORV Personel Arac Takip"}}));
    QVERIFY(dialogs.calls.isEmpty());
}

// Creates the QApplication the window needs and runs every test slot in declaration order.
QTEST_MAIN(TestGiris)
#include "tst_giris.moc"

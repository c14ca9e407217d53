// A company made in the company definitions window is offered at the next
// start and can be signed in to; the definitions menu opens both
// administration windows.

#include "app/giris.h"
#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "data/schema.h"
#include "data/testing/emptydatabases.h"
#include "settings/settingspaths.h"
#include "signinfixture.h"
#include "ui/admin/firma.h"
#include "ui/admin/kullanici.h"
#include "ui/main/anaform.h"
#include "widgets/dbpropertylist.h"
#include "widgets/testing/scripteddialogs.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestNewCompany : public QObject
{
    Q_OBJECT

private slots:
    void signInAfterRestart();

private:
    static void type(QWidget *widget, const QString &text);
    void start(const QString &code);
    static void endProgram();

    QTemporaryDir m_dir;
    QString m_settings;
};

void TestNewCompany::type(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// What the program does at start: the sign-in window, and with the code
// given, the sign-in as "ali".
void TestNewCompany::start(const QString &code)
{
    TFrm_Giris giris(m_settings);
    giris.show();
    QCoreApplication::processEvents(); // the show steps
    QStringList codes;
    for (int i = 0; i < giris.cxComboBox1->count(); ++i)
        codes << giris.cxComboBox1->itemText(i);
    QVERIFY2(codes.contains(code), qPrintable(codes.join(',')));
    giris.cxComboBox1->setEditText(code);
    type(giris.cxTextEdit1, "ali");
    type(giris.cxTextEdit2, "123");
    giris.cxButton1->click();
    QVERIFY(FRMANAFORM);
}

// What the end of the program does: the main window, then the modules.
void TestNewCompany::endProgram()
{
    delete FRMANAFORM;
    delete Frm_DataModule;
    delete Frm_DataModule_Firma;
}

void TestNewCompany::signInAfterRestart()
{
    const QString data = m_dir.filePath("data");
    m_settings = m_dir.filePath("Ayarlar");
    QVERIFY(QDir().mkpath(data + "/Bos_Data") && QDir().mkpath(m_settings));
    signin_fixture::createDataFolder(data);
    data::testing::copyCompanyDatabase(emptyTemplatePath(data));
    signin_fixture::writeDbSettings(m_settings, data);
    ScriptedDialogs dialogs;

    // First run: the menu opens both windows; a company is added.
    start("01");
    if (QTest::currentTestFailed())
        return;
    QStringList opened;
    const auto closeWhenShown = [&](auto **window) {
        QTimer::singleShot(0, [&opened, window] {
            QVERIFY(*window && (*window)->isVisible());
            opened << (*window)->windowTitle();
            (*window)->cxButton4->click();
        });
    };
    closeWhenShown(&Frm_Kullanici);
    FRMANAFORM->dxBarButton1->trigger();
    closeWhenShown(&Frm_Firma_Tanimlari);
    FRMANAFORM->dxBarButton2->trigger();
    QCOMPARE(opened, QStringList({"Kullanıcı Bilgisi", "Şirket Bilgisi"}));
    QVERIFY(!Frm_Kullanici && !Frm_Firma_Tanimlari);
    {
        TFrm_Firma_Tanimlari firma(FRMANAFORM, m_settings);
        firma.show();
        firma.cxButton1->click();
        type(firma.cxDBVerticalGrid1->editorWidget(0), "YENİ");
        type(firma.cxDBVerticalGrid1->editorWidget(1), "Yeni Şirket");
        firma.cxButton5->click();
        firma.cxButton4->click();
    }
    QCOMPARE(dialogs.calls.size(), 0);
    endProgram();

    // Next start: the new company is offered and opens on its own database.
    start("YENİ");
    if (QTest::currentTestFailed())
        return;
    const QString opened2 = Frm_DataModule->Database.options().database;
    QVERIFY2(QFileInfo(opened2).fileName().startsWith(QString::number(QDate::currentDate().year()) +
                                                      "_"),
             qPrintable(opened2));
    QVERIFY(Frm_DataModule->Tbl_Personel.isOpen());
    QCOMPARE(Frm_DataModule->Tbl_Personel.recordCount(), 0);
    QCOMPARE(dialogs.calls.size(), 0);
    endProgram();
}

QTEST_MAIN(TestNewCompany)
#include "tst_newcompany.moc"

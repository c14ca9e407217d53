#pragma once

// The sign-in window: choose a company by its code, give a user name and a
// password the catalogue knows; a passed check connects the company database,
// opens the main window and closes this one.

#include "settings/settingspaths.h"

#include "widgets/maker.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Start-up clears connection aliases that earlier versions left in the
// user's registry. This program keeps none (its connections are set up in
// code and its settings live in the INI files) and runs where there is no
// registry, so there is nothing to remove; the step stays so that the
// start-up order reads as it runs.
void removeStaleAliases();

class TFrm_Giris : public QDialog
{
    Q_OBJECT
public:
    // The maker's lines under the sign-in group.
    static constexpr const char *MakerName = maker::Name;
    static constexpr const char *MakerPhone = maker::Phone;
    static constexpr const char *MakerMobile = maker::Mobile;
    static constexpr const char *WebAddress = maker::WebAddress;
    static constexpr const char *WebUrl = maker::WebUrl;
    static constexpr const char *MailAddress = maker::MailAddress;
    static constexpr char MailSubject[] = "ORV Personel Arac Takip";

    // Creating the window runs the alias clean-up and creates the catalogue
    // and the company data modules (Frm_DataModule_Firma, Frm_DataModule)
    // unless they exist already; it connects nothing. settingsDir is where
    // Db_Ayar.ini and Acilis.ini live.
    explicit TFrm_Giris(const QString &settingsDir = settingsFolder(), QWidget *parent = nullptr);
    ~TFrm_Giris() override;

    const QString &settingsDir() const { return m_settingsDir; }
    // As read from Db_Ayar.ini when the window was shown.
    const QString &dataFolder() const { return m_dataFolder; }

    QComboBox *cxComboBox1 = nullptr; // company code, list of the catalogue's codes
    QLineEdit *cxTextEdit1 = nullptr; // user name
    QLineEdit *cxTextEdit2 = nullptr; // password
    QCheckBox *cb1 = nullptr;         // remember me
    QPushButton *cxButton1 = nullptr; // OK
    QPushButton *cxButton2 = nullptr; // cancel
    QLabel *lblWeb = nullptr;
    QLabel *lblMail = nullptr;

public slots:
    // Sign in. Every failure stops at its step and leaves the window open:
    // wrong company code, empty user name or password do nothing; an unknown
    // user or a wrong password is told in a "Uyarı" box; a database or file
    // error is shown in the standard error box.
    void cxButton1Click();
    void cxButton2Click();
    void lblWebClick();
    void lblMailClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Run once, right after the window is first shown: reads the data folder,
    // connects the catalogue, lists the company codes and loads the
    // remembered values. A failure is shown and skips the remaining steps;
    // the window opens all the same.
    void FormShow();
    void pressOk();
    // Undoes a sign-in that failed after the company was connected: the
    // half-opened main window goes and the company connection is closed, so
    // that the next OK starts from the beginning.
    void discardMainWindow();

    QString m_settingsDir;
    QString m_dataFolder;
    ServerLogin m_login; // from Db_Ayar.ini, with the data folder
    bool m_formShowRun = false;
};

// The program's sign-in window while it exists.
extern TFrm_Giris *Frm_Giris;

#pragma once

// The company definitions window "Şirket Bilgisi": the companies of the
// catalogue, adding a company and changing a company's code and title.
// Every company added here gets its own database, a copy of the data
// folder's empty template named after the moment of saving, which becomes
// its DATA_YOL. Companies are not deleted here.

#include "ui/admin/listeditorwindow.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;

class TFrm_Firma_Tanimlari : public ListEditorWindow
{
    Q_OBJECT
public:
    // settingsDir holds Db_Ayar.ini; empty: the program's settings folder.
    explicit TFrm_Firma_Tanimlari(QWidget *parent = nullptr, const QString &settingsDir = {});
    ~TFrm_Firma_Tanimlari() override;

    // Creates the window, shows it modally and destroys it when it closes.
    static void open(QWidget *parent);

    QPushButton *cxButton1 = nullptr; // "Firma Ekle"
    QPushButton *cxButton2 = nullptr; // "Firma Değiştir"
    QPushButton *cxButton4 = nullptr; // "Kapat"
    QPushButton *cxButton5 = nullptr; // "Kaydet"
    QPushButton *cxButton6 = nullptr; // "İptal"
    QLabel *Label1 = nullptr;

    // The moment that names a new database (tests set their own).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // The data folder as read from Db_Ayar.ini when the window was shown.
    const QString &dataFolder() const { return m_dataFolder; }

    void cxButton1Click(); // Add
    void cxButton2Click(); // Change
    void cxButton5Click(); // Save
    void cxButton6Click(); // Cancel
    void cxButton4Click(); // Close

protected:
    void FormShow() override; // reads the data folder from Db_Ayar.ini

private:
    QString codeProblem(int row) const;
    void createDatabases();
    void removeCreatedDatabases();

    QString m_settingsDir;
    QString m_dataFolder;
    QStringList m_madeFiles; // databases made by a Save that has not committed yet
};

// The window while it exists.
extern TFrm_Firma_Tanimlari *Frm_Firma_Tanimlari;

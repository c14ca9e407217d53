#pragma once

// The job cards: the tab "Araç İş Kartı" of the main window, on the
// register-tab frame over Tbl_Arac_Hareket. Beyond the record editing
// protocol it has
// - default dates and times on a new card;
// - the job-card edit mode (on from "Yeni İş Kartı Ekle" or "Düzenle" until
//   "Kaydet" or "Vazgeç"), under which an accepted change of "Çıkış KM" or
//   "Giriş KM" writes the card (uncommitted) and reads it back, so "Toplam KM"
//   shows the distance the database works out (the odometer refresh);
// - "İş Tipi Ekle", which opens the job types on their own transaction.
//
// The job cards are read when the tab is first shown, not when the main
// window opens: nothing else reads them, and there may be a million.

#include "protocol/registertab.h"

class DataGrid;
class DbLineEdit;
class QPushButton;

class TAracIsKartiTab : public protocol::RegisterTab
{
    Q_OBJECT
public:
    explicit TAracIsKartiTab(QWidget *parent = nullptr);

    DataGrid *cxGrid12 = nullptr; // view cxGridDBBandedTableView12
    QWidget *Panel16 = nullptr;
    QWidget *cxDBDateEdit8 = nullptr;     // "İşlem Tarihi", the first editor
    DbLineEdit *cxDBTextEdit15 = nullptr; // "Çıkış KM"
    DbLineEdit *cxDBTextEdit16 = nullptr; // "Giriş KM"
    QPushButton *cxButton16 = nullptr;    // "Yeni İş Kartı Ekle"
    QPushButton *cxButton17 = nullptr;    // "Düzenle"
    QPushButton *cxButton18 = nullptr;    // "İş Kartı Sil"
    QPushButton *cxButton19 = nullptr;    // "Kaydet"
    QPushButton *cxButton20 = nullptr;    // "Vazgeç"
    QPushButton *cxButton21 = nullptr;    // "İş Tipi Ekle"
    QPushButton *cxButton23 = nullptr;    // "Listeyi Excel'e Aktar >>"

    bool isEditMode() const { return m_editMode; }

    void cxButton16Click();
    void cxButton17Click();
    void cxButton21Click();
    // An odometer reading was changed and accepted.
    void odometerAccepted();

    // Opens the job cards if they are not open yet (the first showing).
    bool openJobCards();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildPanel();
    void buildList();
    void fillDefaults();

    bool m_editMode = false;
    bool m_adding = false;
};

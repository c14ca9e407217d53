#pragma once

// The personnel register: the tab "Perosnel Takip" of the main window. An
// editor panel with the photograph over the focused person, the five buttons
// of the record editing protocol, the per-person buttons and the register
// grid, all over Tbl_Personel, on the register-tab frame.

#include "protocol/registertab.h"

class DataGrid;
class DbImage;
class QPushButton;

class TPersonelTab : public protocol::RegisterTab
{
    Q_OBJECT
public:
    explicit TPersonelTab(QWidget *parent = nullptr);

    DataGrid *cxGrid1 = nullptr;
    QWidget *Panel4 = nullptr;
    DbImage *cxDBImage1 = nullptr;
    QWidget *cxDBTextEdit1 = nullptr;  // "Adı Soyadı", the first editor
    QPushButton *cxButton1 = nullptr;  // "Yeni Personel Ekle"
    QPushButton *cxButton2 = nullptr;  // "Düzenle"
    QPushButton *cxButton3 = nullptr;  // "Personel Sil"
    QPushButton *cxButton4 = nullptr;  // "Kaydet"
    QPushButton *cxButton5 = nullptr;  // "Vazgeç"
    QPushButton *cxButton6 = nullptr;  // "Demirbaş Malzeme"
    QPushButton *cxButton7 = nullptr;  // "KKD Zimmeti"
    QPushButton *cxButton8 = nullptr;  // "İSG Eğitimleri"
    QPushButton *cxButton25 = nullptr; // "Listeyi Excel'e Aktar >>"

    void cxButton6Click();
    void cxButton7Click();
    void cxButton8Click();

private:
    void buildPanel();
    QWidget *buildStrip();
    // The per-person windows' guard: an empty register opens nothing.
    bool personGuard();
};

#pragma once

// The vehicle register: the tab "Araç Takip" of the main window. The editors
// of the focused vehicle in three columns, the five buttons of the record
// editing protocol, the column chooser, the vehicle import and the export
// beside them, and the vehicle list below, all over Tbl_Arac. The list's
// filter is set on Tbl_Arac itself, so the job cards' plate choice offers
// only the vehicles it lets through.

#include "protocol/registertab.h"

class DataGrid;
class QPushButton;

class TAracTab : public protocol::RegisterTab
{
    Q_OBJECT
public:
    explicit TAracTab(QWidget *parent = nullptr);

    DataGrid *cxGrid2 = nullptr; // view cxGridDBBandedTableView2
    QWidget *Panel8 = nullptr;
    QWidget *cxDBTextEdit3 = nullptr;  // the plate, the first editor
    QPushButton *cxButton9 = nullptr;  // "Yeni Araç Ekle"
    QPushButton *cxButton10 = nullptr; // "Düzenle"
    QPushButton *cxButton11 = nullptr; // "Araç Sil"
    QPushButton *cxButton12 = nullptr; // "Kaydet"
    QPushButton *cxButton13 = nullptr; // "Vazgeç"
    QPushButton *cxButton24 = nullptr; // "Listeyi Excel'e Aktar >>"
    QPushButton *cxButton26 = nullptr; // "Liste Kolon Gizle/Göster"
    QPushButton *cxButton28 = nullptr; // "Araçları Excel'den Aktar"

    void cxButton26Click(); // the column chooser
    void cxButton28Click(); // the vehicle import

private:
    void buildPanel();
    void buildList();
};

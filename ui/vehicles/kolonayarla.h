#pragma once

// "Kolon Gizle/Göster": a tick list of the vehicle list's columns, in the
// order of the list's own columns, ticked for the shown ones. Ticking or
// clearing an entry shows or hides its column at once.

#include "widgets/modalwindow.h"

#include <QPointer>

class DataGrid;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TFrm_Kolon_Ayarla : public ModalWindow
{
    Q_OBJECT
public:
    // Which list the chooser serves; the vehicle list is the only one.
    enum Liste { AracListe = 1 };

    TFrm_Kolon_Ayarla(QWidget *parent, DataGrid *grid, int liste = AracListe);
    ~TFrm_Kolon_Ayarla() override;

    // Creates the window over the grid's columns, shows it modally and
    // destroys it when it closes.
    static void open(QWidget *parent, DataGrid *grid);

    QListWidget *cxCheckListBox1 = nullptr;
    QPushButton *cxButton1 = nullptr; // "Kapat"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void cxCheckListBox1ClickCheck(QListWidgetItem *item);

    QPointer<DataGrid> m_grid;
    int m_liste;
    bool m_filling = false;
};

extern TFrm_Kolon_Ayarla *Frm_Kolon_Ayarla;

#pragma once

// "İş Tipi Tanımları": the job types, edited in place in a small grid over
// Tbl_IsTipi. The job types have a transaction of their own: "Kaydet"
// commits and "İptal" rolls back only what was done here, never the job card
// being edited beneath the window. Both close the window; they are the only
// ways out of it.

#include "widgets/modalwindow.h"

class DataGrid;
class QPushButton;
namespace protocol {
class GridFormUnit;
}

class TFrm_IsTipi : public ModalWindow
{
    Q_OBJECT
public:
    explicit TFrm_IsTipi(QWidget *parent = nullptr);
    ~TFrm_IsTipi() override;

    // Creates the window, shows it modally and destroys it when it closes.
    static void open(QWidget *parent);

    DataGrid *cxGrid1 = nullptr;      // view cxGrid1DBTableView1
    QPushButton *cxButton3 = nullptr; // "Kayıt Ekle"
    QPushButton *cxButton4 = nullptr; // "Kayıt Sil"
    QPushButton *cxButton1 = nullptr; // "Kaydet"
    QPushButton *cxButton2 = nullptr; // "İptal"

    void cxButton3Click();
    void cxButton4Click();
    void cxButton1Click();
    void cxButton2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void escapePressed() override {} // only "Kaydet" and "İptal" leave the window
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusNameCell();

    protocol::GridFormUnit *m_unit = nullptr;
    bool m_leaving = false; // "Kaydet" or "İptal" is closing the window
};

extern TFrm_IsTipi *Frm_IsTipi;

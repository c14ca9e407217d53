#pragma once

// The per-person windows over the register's current person: the fixed
// assets handed out ("Demirbaş Zimmet"), the protective equipment handed out
// ("KKD Zimmeti") and the safety trainings taken ("İSG Eğitimleri"). One
// window serves the three; its kind chooses the data set, the columns, the
// caption, the size and the date a new row receives.
//
// Rows are edited in the grid. "Satır Ekle" writes a new row at once (not
// committed) and opens it for typing, "Satır Sil" deletes the focused row at
// once, "Kaydet" commits the company transaction and closes, "Vazgeç" rolls it
// back and closes, Escape closes without either. The transaction is the one
// every company data set but the job types shares: "Kaydet" and "Vazgeç" act
// on whatever else is pending in it too, and what the window wrote stays
// pending after Escape until the next commit or rollback anywhere.

#include "widgets/modalwindow.h"

class DataGrid;
class QPushButton;
namespace ds {
class DataSet;
}
namespace protocol {
class GridFormUnit;
}

class TFrm_Zimmet : public ModalWindow
{
    Q_OBJECT
public:
    enum class Kind { Demirbas, Kkd, Isg };

    // What the register's buttons do once the register has a person: while
    // a person is being added and not yet saved, a message and nothing more;
    // else the window is made, its data set re-opened for the person now
    // current, and the window shown modally and destroyed when it closes.
    // over is the window it is centred over.
    static void open(Kind kind, QWidget *over);

    explicit TFrm_Zimmet(Kind kind, QWidget *parent = nullptr);
    ~TFrm_Zimmet() override;

    Kind kind() const { return m_kind; }
    ds::DataSet &dataSet() const { return *m_dataSet; }
    // Closes the data set and opens it again: the rows of the register's
    // current person. A record left in editing is dropped.
    void reopen();

    DataGrid *cxGrid1 = nullptr;
    QPushButton *cxButton1 = nullptr; // "Kaydet"
    QPushButton *cxButton2 = nullptr; // "Satır Ekle"
    QPushButton *cxButton3 = nullptr; // "Satır Sil"
    QPushButton *cxButton5 = nullptr; // "Vazgeç"

    void cxButton1Click();
    void cxButton2Click();
    void cxButton3Click();
    void cxButton5Click();

private:
    Kind m_kind;
    ds::DataSet *m_dataSet;
    protocol::GridFormUnit *m_unit = nullptr;
};

// The window of each kind while it exists.
extern TFrm_Zimmet *Frm_Demirbas;
extern TFrm_Zimmet *Frm_Kkd;
extern TFrm_Zimmet *Frm_isg;

#pragma once

// "Excel'den Veri Al": reads vehicles from the first worksheet of a
// spreadsheet into the vehicle register. For each of seventeen vehicle fields
// the user gives the spreadsheet column that holds it (-1: not imported) and
// the rows to read; each row updates the vehicle with exactly its plate or
// adds a new one, through the vehicle data set, and the whole import is
// committed at once at the end.
//
// The rows one import writes are undone together when it fails (a cell its
// field cannot take, a database error) or is stopped, so the file can be
// fixed and imported again without duplicates; other pending work of the
// company transaction stays as it was.

#include "widgets/modalwindow.h"

#include <array>

class QProgressDialog;
class QPushButton;
class QSpinBox;

class TFrm_Arac_Excel : public ModalWindow
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = 17;

    explicit TFrm_Arac_Excel(QWidget *parent = nullptr);
    ~TFrm_Arac_Excel() override;

    // Creates the window, shows it modally over the main window and destroys
    // it when it closes.
    static void open(QWidget *parent);

private:
    void cxButton1Click(); // "Excel'den Aktar"
    // The settings as the import needs them; false (after saying why) when
    // one cannot be used.
    bool settingsUsable();
    bool columnsInSheet(int lastColumn);

    std::array<QSpinBox *, ColumnCount> m_columns{}; // cxSpinEdit1..17, in field order
    QSpinBox *cxSpinEdit18 = nullptr;                // first row
    QSpinBox *cxSpinEdit19 = nullptr;                // last row
    QPushButton *cxButton1 = nullptr;
    QPushButton *cxButton2 = nullptr;
};

extern TFrm_Arac_Excel *Frm_Arac_Excel;

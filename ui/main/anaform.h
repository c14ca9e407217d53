#pragma once

// The main window: the frame with the program's tabs over the company
// database that the sign-in connected.
//
// The sign-in creates it after connecting the company and shows it with
// showMainWindow(); the window lives for the rest of the run and the program
// ends when it closes.

#include <QMainWindow>
#include <exception>

class QTabWidget;
class QTableView;

namespace ds {
class DataSetModel;
}

class TFRMANAFORM : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFRMANAFORM(QWidget *parent = nullptr);
    ~TFRMANAFORM() override; // clears FRMANAFORM

    // Shows the window and runs its show steps (opening the company data
    // sets). An error in them is thrown to the caller, so that the one who
    // shows the window can undo what it started; the window is then left
    // shown and the caller decides what becomes of it.
    void showMainWindow();

    QTabWidget *cxPageControl1 = nullptr;
    QTableView *personelView = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Run once, when the window is first shown: opens Tbl_Personel,
    // Tbl_Arac, Tbl_Arac_Hareket and Tbl_IsTipi, in this order.
    void FormShow();

    ds::DataSetModel *m_personelModel = nullptr;
    bool m_formShowRun = false;
    bool m_collectShowError = false;
    std::exception_ptr m_showError;
};

// The program's single main window; set while it exists.
extern TFRMANAFORM *FRMANAFORM;

#pragma once

// The main window: toolbar with the definitions menu, the about window and
// the exit command, and the page control with the program's six tabs.
//
// The sign-in creates it after connecting the company and shows it with
// showMainWindow(); it lives for the rest of the run, and the program ends
// when it closes.

#include <QMainWindow>
#include <exception>

class DataGrid;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class ReminderStatusLine;
class TListelerTab;
class TAracIsKartiTab;
class TAracTab;
class TPersonelTab;
class TReportTab;

class TFRMANAFORM : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFRMANAFORM(QWidget *parent = nullptr);
    ~TFRMANAFORM() override; // clears FRMANAFORM

    // Shows the window and runs its show steps (the vehicle list layout, the
    // first tab, opening the company data sets). An error in them is thrown
    // to the caller, which decides what becomes of the window.
    void showMainWindow();

    QToolBar *dxBarManager1Bar1 = nullptr;
    QToolButton *dxBarLargeButton2 = nullptr;  // "Tanımlar"
    QToolButton *dxBarLargeButton10 = nullptr; // "Hakkında"
    QToolButton *dxBarLargeButton1 = nullptr;  // "Programdan Çıkış"
    QMenu *pm_tanimlar = nullptr;
    QAction *dxBarButton1 = nullptr; // "Kullanıcılar"
    QAction *dxBarButton2 = nullptr; // "Şirketim"
    QTabWidget *cxPageControl1 = nullptr;
    TPersonelTab *personel = nullptr;
    TListelerTab *listeler = nullptr;   // on cxTabSheet3
    TReportTab *raporlar1 = nullptr;    // on cxTabSheet7
    TReportTab *raporlar2 = nullptr;    // on cxTabSheet15
    TAracTab *arac = nullptr;           // on cxTabSheet2
    TAracIsKartiTab *isKarti = nullptr; // on cxTabSheet14
    // The bottom line with the reminder counts, counted when the window
    // opens and after every save (a commit of the company transaction).
    ReminderStatusLine *statusLine = nullptr;

    // The vehicle list, whose layout is kept in "AracListe" (null while the
    // vehicle tab has no grid).
    DataGrid *aracListe() const { return m_aracListe; }
    void setAracListe(DataGrid *grid) { m_aracListe = grid; }
    // Where the vehicle list layout is kept; the settings folder's "AracListe".
    void setLayoutFile(const QString &path) { m_layoutFile = path; }

    void dxBarLargeButton1Click();  // exit
    void dxBarLargeButton10Click(); // about
    void dxBarButton1Click();       // user accounts
    void dxBarButton2Click();       // company definitions

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Places the window, its caption bar and border included, over the
    // desktop's work area. Run again when the window manager frames it.
    void fitToWorkArea();
    QMargins m_fittedFrame{-1, -1, -1, -1};

    void FormShow();
    void buildListTabs();
    // Before the program ends: when a record is being added or changed (a
    // tab Adding or Editing, a value typed into a grid cell), asks whether to
    // save it. Evet saves through the tab's own Save (or posts the cell),
    // Hayır drops it, İptal keeps the program open. False when the program
    // must stay open: İptal, or a save that failed (its error is shown).
    bool settlePendingRecords();
    static bool shiftHeld();

    DataGrid *m_aracListe = nullptr;
    QString m_companyTitle; // of the signed-in company, for the lists' print-outs
    QString m_layoutFile;
    bool m_formShowRun = false;
    bool m_collectShowError = false;
    std::exception_ptr m_showError;
};

// The program's single main window; set while it exists.
extern TFRMANAFORM *FRMANAFORM;

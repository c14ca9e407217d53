#include "ui/main/anaform.h"

#include "data/datamodul.h"
#include "dataset/datasetmodel.h"
#include "widgets/errorreport.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

TFRMANAFORM *FRMANAFORM = nullptr;

TFRMANAFORM::TFRMANAFORM(QWidget *parent) : QMainWindow(parent)
{
    FRMANAFORM = this;
    setObjectName(QStringLiteral("FRMANAFORM"));
    setWindowTitle(QStringLiteral("ORV Daredaz - Personel Araç Takip Programı - Sürüm 5.0.1"));

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    const QStringList tabs = {QStringLiteral("Perosnel Takip"), QStringLiteral("Araç Takip"),
                              QStringLiteral("Araç İş Kartı"),  QStringLiteral("Listeler"),
                              QStringLiteral("Raporlar-1"),     QStringLiteral("Raporlar-2")};
    for (const QString &caption : tabs) {
        auto *page = new QWidget(cxPageControl1);
        cxPageControl1->addTab(page, caption);
    }

    // The personnel tab shows the register plainly, so one can see which
    // company is open.
    if (Frm_DataModule) {
        auto *layout = new QVBoxLayout(cxPageControl1->widget(0));
        personelView = new QTableView(cxPageControl1->widget(0));
        personelView->setObjectName(QStringLiteral("personelView"));
        m_personelModel = new ds::DataSetModel(&Frm_DataModule->Tbl_Personel, this);
        personelView->setModel(m_personelModel);
        personelView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        personelView->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(personelView);
    }
    setCentralWidget(cxPageControl1);

    // Over the desktop's work area.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
}

TFRMANAFORM::~TFRMANAFORM()
{
    if (FRMANAFORM == this)
        FRMANAFORM = nullptr;
}

void TFRMANAFORM::showMainWindow()
{
    m_collectShowError = true;
    show();
    m_collectShowError = false;
    if (m_showError)
        std::rethrow_exception(std::exchange(m_showError, nullptr));
}

void TFRMANAFORM::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_formShowRun)
        return;
    m_formShowRun = true;
    // An exception must not cross Qt's event delivery: keep it for
    // showMainWindow(), or report it when the window was shown some other way.
    try {
        FormShow();
    } catch (...) {
        if (m_collectShowError)
            m_showError = std::current_exception();
        else
            reportCurrentException(this);
    }
}

void TFRMANAFORM::FormShow()
{
    if (!Frm_DataModule)
        return;
    Frm_DataModule->Tbl_Personel.open();
    Frm_DataModule->Tbl_Arac.open();
    Frm_DataModule->Tbl_Arac_Hareket.open();
    Frm_DataModule->Tbl_IsTipi.open();
}

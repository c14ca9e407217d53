#include "ui/main/anaform.h"

#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "protocol/editprotocol.h"
#include "protocol/keyboard.h"
#include "settings/settingspaths.h"
#include "ui/admin/firma.h"
#include "ui/admin/kullanici.h"
#include "ui/lists/reporttab.h"
#include "ui/main/hakkinda.h"
#include "ui/main/statusline.h"
#include "ui/personnel/personeltab.h"
#include "ui/vehicles/aractab.h"
#include "ui/vehicles/iskartitab.h"
#include "widgets/datagrid.h"
#include "widgets/dialogs.h"
#include "widgets/errorreport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

TFRMANAFORM *FRMANAFORM = nullptr;

namespace {

QToolButton *largeButton(const QString &name, const QString &text, QStyle::StandardPixmap icon,
                         QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(64);
    return b;
}

} // namespace

TFRMANAFORM::TFRMANAFORM(QWidget *parent) : QMainWindow(parent)
{
    FRMANAFORM = this;
    setObjectName(QStringLiteral("FRMANAFORM"));
    setWindowTitle(QStringLiteral("ORV Daredaz - Personel Araç Takip Programı - Sürüm 5.0.1"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_layoutFile = vehicleListFile(settingsFolder());
    // Small text for the whole program, so that the lists' narrow date
    // columns show whole dates.
    QFont small = QApplication::font();
    small.setPointSize(8);
    QApplication::setFont(small);

    // 1. The program's regional formats: dates 31.12.2010, numbers 1.234.567 and 12,5.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));

    // The toolbar: "Tanımlar" with its menu, "Hakkında", and the exit at the right end.
    dxBarManager1Bar1 = new QToolBar(this);
    dxBarManager1Bar1->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    dxBarManager1Bar1->setMovable(false);
    dxBarManager1Bar1->setFloatable(false);
    dxBarManager1Bar1->setFixedHeight(51);
    dxBarManager1Bar1->setContextMenuPolicy(Qt::PreventContextMenu);
    dxBarManager1Bar1->toggleViewAction()->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, dxBarManager1Bar1);

    pm_tanimlar = new QMenu(this);
    pm_tanimlar->setObjectName(QStringLiteral("pm_tanimlar"));
    dxBarButton1 = pm_tanimlar->addAction(QStringLiteral("Kullanıcılar"));
    dxBarButton1->setObjectName(QStringLiteral("dxBarButton1"));
    dxBarButton2 = pm_tanimlar->addAction(QStringLiteral("Şirketim"));
    dxBarButton2->setObjectName(QStringLiteral("dxBarButton2"));
    connect(dxBarButton1, &QAction::triggered, this, &TFRMANAFORM::dxBarButton1Click);
    connect(dxBarButton2, &QAction::triggered, this, &TFRMANAFORM::dxBarButton2Click);

    dxBarLargeButton2 = largeButton(QStringLiteral("dxBarLargeButton2"), QStringLiteral("Tanımlar"),
                                    QStyle::SP_FileDialogDetailedView, this);
    dxBarLargeButton2->setMenu(pm_tanimlar);
    dxBarLargeButton2->setPopupMode(QToolButton::MenuButtonPopup);
    // A click on the button itself opens the menu too, at the mouse pointer.
    connect(dxBarLargeButton2, &QToolButton::clicked, this,
            [this] { pm_tanimlar->popup(QCursor::pos()); });
    dxBarLargeButton10 =
        largeButton(QStringLiteral("dxBarLargeButton10"), QStringLiteral("Hakkında"),
                    QStyle::SP_MessageBoxInformation, this);
    connect(dxBarLargeButton10, &QToolButton::clicked, this, &TFRMANAFORM::dxBarLargeButton10Click);
    dxBarLargeButton1 =
        largeButton(QStringLiteral("dxBarLargeButton1"), QStringLiteral("Programdan Çıkış"),
                    QStyle::SP_DialogCloseButton, this);
    connect(dxBarLargeButton1, &QToolButton::clicked, this, &TFRMANAFORM::dxBarLargeButton1Click);
    dxBarManager1Bar1->addWidget(dxBarLargeButton2);
    dxBarManager1Bar1->addWidget(dxBarLargeButton10);
    auto *spacer = new QWidget(dxBarManager1Bar1);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    dxBarManager1Bar1->addWidget(spacer);
    dxBarManager1Bar1->addSeparator();
    dxBarManager1Bar1->addWidget(dxBarLargeButton1);

    // 2. The white panel with the page control and its six tabs.
    auto *panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setAutoFillBackground(true);
    QPalette white = panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel1->setPalette(white);
    auto *panelLayout = new QVBoxLayout(panel1);
    panelLayout->setContentsMargins(7, 7, 7, 7);
    cxPageControl1 = new QTabWidget(panel1);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    // Only the tab bar is styled, so that the pages keep their own palettes.
    cxPageControl1->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { height: 30px; padding: 0 14px; }"
                       "QTabBar::tab:hover:!selected { background: #dbe7f6; }"));
    panelLayout->addWidget(cxPageControl1);
    setCentralWidget(panel1);

    personel = new TPersonelTab(cxPageControl1);
    const QList<QPair<QString, QString>> tabs = {
        {QStringLiteral("cxTabSheet2"), QStringLiteral("Araç Takip")},
        {QStringLiteral("cxTabSheet14"), QStringLiteral("Araç İş Kartı")},
        {QStringLiteral("cxTabSheet3"), QStringLiteral("Listeler")},
        {QStringLiteral("cxTabSheet7"), QStringLiteral("Raporlar-1")},
        {QStringLiteral("cxTabSheet15"), QStringLiteral("Raporlar-2")}};
    auto *sheet1 = new QWidget(cxPageControl1);
    sheet1->setObjectName(QStringLiteral("cxTabSheet1"));
    auto *sheet1Layout = new QVBoxLayout(sheet1);
    sheet1Layout->setContentsMargins(0, 0, 0, 0);
    sheet1Layout->addWidget(personel);
    cxPageControl1->addTab(sheet1, QStringLiteral("Perosnel Takip"));
    for (const auto &[name, caption] : tabs) {
        auto *page = new QWidget(cxPageControl1);
        page->setObjectName(name);
        cxPageControl1->addTab(page, caption);
    }
    // The vehicle register and the job cards.
    auto fill = [](QWidget *page, QWidget *content) {
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
    };
    QWidget *sheet2 = cxPageControl1->findChild<QWidget *>(QStringLiteral("cxTabSheet2"));
    QWidget *sheet14 = cxPageControl1->findChild<QWidget *>(QStringLiteral("cxTabSheet14"));
    arac = new TAracTab(sheet2);
    fill(sheet2, arac);
    m_aracListe = arac->cxGrid2;
    isKarti = new TAracIsKartiTab(sheet14);
    fill(sheet14, isKarti);
    buildListTabs();

    // 2a. The reminder counts at the bottom; a click shows their tab.
    statusLine = new ReminderStatusLine(this);
    statusBar()->addWidget(statusLine, 1);
    statusBar()->setSizeGripEnabled(false);
    auto showTab = [this](const char *sheet) {
        cxPageControl1->setCurrentWidget(
            cxPageControl1->findChild<QWidget *>(QLatin1String(sheet)));
    };
    connect(statusLine, &ReminderStatusLine::expiredClicked, this,
            [showTab] { showTab("cxTabSheet15"); });
    connect(statusLine, &ReminderStatusLine::dueClicked, this,
            [showTab] { showTab("cxTabSheet7"); });
    // The lists' print-outs are titled with their tabs and the company.
    if (Frm_DataModule_Firma && Frm_DataModule_Firma->Tbl_Firmalar.isOpen() &&
        Frm_DataModule_Firma->Tbl_Firmalar.currentIndex() >= 0)
        m_companyTitle =
            Frm_DataModule_Firma->Tbl_Firmalar.fieldValue(QStringLiteral("UNVANI")).toString();
    DataGrid::setDefaultTitleProvider(
        [this](const DataGrid &grid) { return listTitle(grid, m_companyTitle); });

    // Placed over the desktop's work area; the size is fixed from then on.
    fitToWorkArea();

    // 3. Typing into the program's editors gives (Turkish) capitals, without
    // touching the desktop's Caps Lock. Enter moves on as Tab does.
    qApp->installEventFilter(new keyboard::CapitalLetters(this));
    qApp->installEventFilter(new keyboard::EnterAsTab(this));
}

namespace {

// Puts a tab's content into its sheet, filling it.
template <class T> T *fill(QWidget *sheet, T *content)
{
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return content;
}

} // namespace

// The lists and the two reminder tabs.
void TFRMANAFORM::buildListTabs()
{
    listeler =
        fill(cxPageControl1->findChild<QWidget *>(QStringLiteral("cxTabSheet3")), new TListelerTab);
    raporlar1 = fill(cxPageControl1->findChild<QWidget *>(QStringLiteral("cxTabSheet7")),
                     new TReportTab(QStringLiteral("cxPageControl3"), QStringLiteral("cxButton15"),
                                    reports::raporlar1Pages()));
    raporlar2 = fill(cxPageControl1->findChild<QWidget *>(QStringLiteral("cxTabSheet15")),
                     new TReportTab(QStringLiteral("cxPageControl4"), QStringLiteral("cxButton27"),
                                    reports::raporlar2Pages()));
}

TFRMANAFORM::~TFRMANAFORM()
{
    DataGrid::setDefaultTitleProvider({});
    if (FRMANAFORM == this)
        FRMANAFORM = nullptr;
}

void TFRMANAFORM::fitToWorkArea()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins border(client.left() - frame.left(), client.top() - frame.top(),
                          frame.right() - client.right(), frame.bottom() - client.bottom());
    if (border == m_fittedFrame)
        return;
    m_fittedFrame = border;
    setFixedSize(area.size().shrunkBy(border));
    move(area.topLeft()); // a window's position is its frame's
}

bool TFRMANAFORM::event(QEvent *event)
{
    const bool done = QMainWindow::event(event);
    // The window manager adds its frame after the window is shown: the frame
    // is known once the window has moved into it.
    if (event->type() == QEvent::Move || event->type() == QEvent::Show)
        fitToWorkArea();
    return done;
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

bool TFRMANAFORM::shiftHeld()
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

void TFRMANAFORM::FormShow()
{
    // Shift held while the window opens shows the built-in vehicle list layout.
    // A layout that cannot be read leaves the built-in one, without a word.
    if (m_aracListe && !shiftHeld() && QFile::exists(m_layoutFile)) {
        try {
            m_aracListe->restoreLayout(m_layoutFile);
        } catch (const std::exception &) {
        }
    }
    cxPageControl1->setCurrentIndex(0);
    personel->cxGrid1->view()->setFocus(Qt::OtherFocusReason);
    if (!Frm_DataModule)
        return;
    Frm_DataModule->Tbl_Personel.open();
    Frm_DataModule->Tbl_Arac.open();
    // The job cards open when their tab is first shown.
    Frm_DataModule->Tbl_IsTipi.open();
    auto &m = *Frm_DataModule;
    statusLine->refresh(m.Database, m.pFIBTransaction1);
    connect(&m.pFIBTransaction1, &fb::Transaction::committed, statusLine,
            [this, &m] { statusLine->refreshSoon(m.Database, m.pFIBTransaction1); });
}

bool TFRMANAFORM::settlePendingRecords()
{
    if (!Frm_DataModule || !Frm_DataModule->Database.isOpen())
        return true;
    QList<protocol::EditorPanelUnit *> units;
    for (protocol::EditorPanelUnit *u : findChildren<protocol::EditorPanelUnit *>())
        if (u->isAddingOrEditing())
            units << u;
    auto &m = *Frm_DataModule;
    QList<ds::DataSet *> editing;
    for (ds::DataSet *d : {&m.Tbl_Personel, &m.Tbl_Demirbas, &m.Tbl_KKD, &m.Tbl_isg, &m.Tbl_Arac,
                           &m.Tbl_Arac_Hareket, &m.Tbl_IsTipi})
        if (d->isEditing())
            editing << d;
    if (units.isEmpty() && editing.isEmpty())
        return true;
    const Dialogs::Answer answer = Dialogs::instance().questionWithCancel(
        this,
        QStringLiteral("Eklenen ya da değiştirilen bir kayıt henüz kaydedilmedi. Değişiklikler "
                       "kaydedilsin mi?"),
        QStringLiteral("Uyarı"), Dialogs::Icon::Question);
    if (answer == Dialogs::Answer::Yes) {
        for (protocol::EditorPanelUnit *u : units) {
            // On its own tab, so that what its Save says is seen in place.
            for (QObject *o = u->parent(); o; o = o->parent()) {
                auto *page = qobject_cast<QWidget *>(o);
                if (page && cxPageControl1->indexOf(page) >= 0) {
                    cxPageControl1->setCurrentWidget(page);
                    break;
                }
            }
            if (!u->save())
                return false;
        }
        for (ds::DataSet *d : editing)
            if (d->isEditing() && !guarded(this, [d] { d->post(); }))
                return false;
        return true;
    }
    if (answer == Dialogs::Answer::No) {
        for (protocol::EditorPanelUnit *u : units)
            u->dropPending();
        for (ds::DataSet *d : editing)
            d->cancel();
        return true;
    }
    return false;
}

void TFRMANAFORM::closeEvent(QCloseEvent *event)
{
    // A record being added or changed is saved or dropped as the user says;
    // what was posted before is committed when the connection closes.
    if (!settlePendingRecords()) {
        event->ignore();
        return;
    }
    const bool shift = shiftHeld();
    if (m_aracListe) {
        m_aracListe->clearFilter();
        // Shift held while closing keeps the stored layout as it was. A layout
        // that cannot be written must not keep the window from closing.
        if (!shift)
            guarded(this, [&] { m_aracListe->saveLayout(m_layoutFile); });
    }
    event->accept();
}

void TFRMANAFORM::dxBarLargeButton1Click()
{
    if (Dialogs::instance().question(this, QStringLiteral("Programdan çıkmak istiyor musunuz?"),
                                     QStringLiteral("Uyarı"),
                                     Dialogs::Icon::Information) != Dialogs::Answer::Yes)
        return;
    if (!settlePendingRecords())
        return;
    const bool closedConnection = guarded(this, [] {
        if (Frm_DataModule)
            Frm_DataModule->disconnectCompany(); // commits both transactions
    });
    if (closedConnection)
        close();
}

void TFRMANAFORM::dxBarLargeButton10Click()
{
    TFRMHAKKINDA::open(this);
}

// The user accounts and company definitions windows open from here.
void TFRMANAFORM::dxBarButton1Click()
{
    TFrm_Kullanici::open(this);
}

void TFRMANAFORM::dxBarButton2Click()
{
    TFrm_Firma_Tanimlari::open(this);
}

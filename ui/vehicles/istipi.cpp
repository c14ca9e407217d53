/*
 * Edits the job types in a modal grid over Tbl_IsTipi, with a hidden ID column and an editable
 * name column. The four buttons drive a GridFormUnit for adding, deleting, saving and cancelling,
 * and a Down key on the last row also adds. A close is accepted only while "Kaydet" or "İptal" is
 * running, and Escape does nothing. Frm_IsTipi points at the live window between its constructor
 * and its destructor.
 */
#include "ui/vehicles/istipi.h"

#include "data/datamodul.h"
#include "protocol/editprotocol.h"
#include "widgets/datagrid.h"
#include "widgets/errorreport.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

// Set by the constructor; the destructor clears it only if it still points at that window.
TFrm_IsTipi *Frm_IsTipi = nullptr;

namespace {

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // No auto-default, so none of the buttons becomes the dialog's default button and takes Enter
    // from the grid.
    b->setAutoDefault(false);
    b->setMinimumWidth(80);
    return b;
}

} // namespace

TFrm_IsTipi::TFrm_IsTipi(QWidget *parent) : ModalWindow(parent, QSize(330, 380))
{
    Frm_IsTipi = this;
    setObjectName(QStringLiteral("Frm_IsTipi"));
    setWindowTitle(QStringLiteral("İş Tipi Tanımları"));
    ds::DataSet &isTipi = Frm_DataModule->Tbl_IsTipi;

    cxGrid1 = new DataGrid(&isTipi, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->view()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    // The ID column is neither shown nor reachable by the keyboard.
    GridColumn id;
    id.name = QStringLiteral("cxGrid1DBTableView1ID");
    id.field = QStringLiteral("ID");
    id.caption = QStringLiteral("Kodu");
    id.visible = false;
    id.focusable = false;
    // The only editable column, with the row count in its footer.
    GridColumn name;
    name.name = QStringLiteral("cxGrid1DBTableView1IS_TIPI_TANIM");
    name.field = QStringLiteral("IS_TIPI_TANIM");
    name.caption = QStringLiteral("İş Tipi");
    name.width = 300;
    name.editable = true;
    name.footer = GridColumn::Summary::Count;
    cxGrid1->setColumns({id, name});
    cxGrid1->setFilterRowVisible(false);
    // Column 1 is the name column.
    cxGrid1->setHeaderFilterEnabled(1, false);
    cxGrid1->setColumnsFillWidth(true);
    cxGrid1->setHeaderHeight(23);
    QTableView *view = cxGrid1->view();
    view->setAlternatingRowColors(true);
    QPalette pale = view->palette();
    // Alternate rows take the tooltip background colour.
    pale.setColor(QPalette::AlternateBase, QToolTip::palette().color(QPalette::ToolTipBase));
    view->setPalette(pale);
    // Lets eventFilter see the grid's keys before the view handles them.
    view->installEventFilter(this);

    cxButton3 = button("cxButton3", QStringLiteral("Kayıt Ekle"), this);
    cxButton4 = button("cxButton4", QStringLiteral("Kayıt Sil"), this);
    cxButton1 = button("cxButton1", QStringLiteral("Kaydet"), this);
    cxButton2 = button("cxButton2", QStringLiteral("İptal"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cxButton3);
    buttons->addWidget(cxButton4);
    buttons->addStretch(1);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(cxGrid1, 1);
    layout->addLayout(buttons);

    m_unit = new protocol::GridFormUnit(&isTipi, this, this);
    protocol::Texts texts;
    texts.nothingToDelete = QStringLiteral("Silinecek kayıt bulunamadı !");
    texts.nothingToDeleteCaption = QStringLiteral("Uyarı");
    texts.nothingToDeleteIsWarning = true;
    texts.confirmDelete = QStringLiteral("Seçili kaydı silmek istiyor musunuz?");
    texts.confirmDeleteCaption = QStringLiteral("Dikkat");
    m_unit->setTexts(texts);
    // Column 0 is the hidden ID, so the unit's first-column focus lands on the name cell instead.
    m_unit->focusFirstColumn = [this] { focusNameCell(); };

    connect(cxButton3, &QPushButton::clicked, this, &TFrm_IsTipi::cxButton3Click);
    connect(cxButton4, &QPushButton::clicked, this, &TFrm_IsTipi::cxButton4Click);
    connect(cxButton1, &QPushButton::clicked, this, &TFrm_IsTipi::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TFrm_IsTipi::cxButton2Click);
}

TFrm_IsTipi::~TFrm_IsTipi()
{
    if (Frm_IsTipi == this)
        Frm_IsTipi = nullptr;
}

void TFrm_IsTipi::open(QWidget *parent)
{
    // On the stack: the window is destroyed when run returns.
    TFrm_IsTipi window(parent);
    window.run();
}

void TFrm_IsTipi::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    ds::DataSet &isTipi = Frm_DataModule->Tbl_IsTipi;
    // The job types are opened on the first showing only; a failure is handled by guarded and the
    // window still shows.
    if (!isTipi.isOpen())
        guarded(this, [&] { isTipi.open(); });
    cxGrid1->view()->setFocus(Qt::OtherFocusReason);
}

void TFrm_IsTipi::closeEvent(QCloseEvent *event)
{
    // The caption bar has no close box; a close asked for some other way
    // (the window manager) would leave the job types' work undecided.
    if (m_leaving)
        event->accept();
    else
        event->ignore();
}

bool TFrm_IsTipi::eventFilter(QObject *watched, QEvent *event)
{
    // Moving down past the last row appends a new job type.
    if (watched == cxGrid1->view() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const ds::DataSet &d = Frm_DataModule->Tbl_IsTipi;
        // Example: with 4 records and the current index at 3, Down adds a row and is consumed; on
        // any other row it moves as usual.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && d.isOpen() &&
            d.currentIndex() == d.recordCount() - 1) {
            cxButton3Click();
            return true;
        }
    }
    return ModalWindow::eventFilter(watched, event);
}

void TFrm_IsTipi::focusNameCell()
{
    QTableView *view = cxGrid1->view();
    view->setFocus(Qt::OtherFocusReason);
    const int row = cxGrid1->focusedRow();
    // With no focused row the view only takes focus.
    if (row >= 0)
        view->setCurrentIndex(view->model()->index(row, 1));
}

void TFrm_IsTipi::cxButton3Click()
{
    m_unit->addRow();
}

void TFrm_IsTipi::cxButton4Click()
{
    if (m_unit->deleteRow())
        cxGrid1->view()->setFocus(Qt::OtherFocusReason);
}

void TFrm_IsTipi::cxButton1Click()
{
    // m_leaving is true only for the duration of save, so a close requested from within it is
    // accepted and any later one ignored again.
    const QScopedValueRollback leaving(m_leaving, true);
    m_unit->save();
}

void TFrm_IsTipi::cxButton2Click()
{
    const QScopedValueRollback leaving(m_leaving, true);
    m_unit->cancel();
}

/*
 * Lists a grid's columns as checkable entries, one per column, and shows or hides each column as
 * its entry is checked or cleared. The list is refilled on every showing from the grid's current
 * visibility, and m_filling keeps the filling from writing back to the grid. open always uses the
 * vehicle list mode and destroys the window when run returns.
 */
#include "ui/vehicles/kolonayarla.h"

#include "widgets/datagrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Set by the constructor; the destructor clears it only if it still points at that window.
TFrm_Kolon_Ayarla *Frm_Kolon_Ayarla = nullptr;

TFrm_Kolon_Ayarla::TFrm_Kolon_Ayarla(QWidget *parent, DataGrid *grid, int liste)
    : ModalWindow(parent, QSize(340, 480), CaptionButtons::CloseOnly), m_grid(grid), m_liste(liste)
{
    Frm_Kolon_Ayarla = this;
    setObjectName(QStringLiteral("Frm_Kolon_Ayarla"));
    setWindowTitle(QStringLiteral("Kolon Gizle/Göster"));

    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel1"));
    strip->setAutoFillBackground(true);
    QPalette dark = strip->palette();
    dark.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    dark.setColor(QPalette::WindowText, Qt::white);
    strip->setPalette(dark);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(8, 6, 8, 6);
    auto *hint = new QLabel(
        QStringLiteral("Göstermek istediğiniz kolonu seçiniz. \nGizlemek için seçimi kaldırınız."),
        strip);
    stripLayout->addWidget(hint, 1);
    cxButton1 = new QPushButton(QStringLiteral("Kapat"), strip);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setAutoDefault(false);
    stripLayout->addWidget(cxButton1);

    cxCheckListBox1 = new QListWidget(this);
    cxCheckListBox1->setObjectName(QStringLiteral("cxCheckListBox1"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(cxCheckListBox1, 1);

    // "Kapat" only closes; each change has already been applied to the grid as it was made.
    connect(cxButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(cxCheckListBox1, &QListWidget::itemChanged, this,
            &TFrm_Kolon_Ayarla::cxCheckListBox1ClickCheck);
}

TFrm_Kolon_Ayarla::~TFrm_Kolon_Ayarla()
{
    if (Frm_Kolon_Ayarla == this)
        Frm_Kolon_Ayarla = nullptr;
}

void TFrm_Kolon_Ayarla::open(QWidget *parent, DataGrid *grid)
{
    // On the stack and always in AracListe mode; destroyed when run returns.
    TFrm_Kolon_Ayarla window(parent, grid, AracListe);
    window.run();
}

void TFrm_Kolon_Ayarla::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    // Refilled on every showing, so columns changed elsewhere show their current state.
    FormShow();
}

void TFrm_Kolon_Ayarla::FormShow()
{
    // Setting the check state of a listed item emits itemChanged; without this flag each entry
    // would set its column's visibility while being filled.
    m_filling = true;
    cxCheckListBox1->clear();
    if (m_liste == AracListe && m_grid) {
        // One entry per column, by position in the list's own column order.
        for (int i = 0; i < m_grid->columnCount(); ++i) {
            // The entry's row equals the column's position i, which cxCheckListBox1ClickCheck
            // relies on.
            auto *item = new QListWidgetItem(m_grid->column(i).caption, cxCheckListBox1);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(m_grid->isColumnVisible(i) ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_filling = false;
    if (cxCheckListBox1->count() > 0)
        cxCheckListBox1->setCurrentRow(0);
    cxCheckListBox1->setFocus(Qt::OtherFocusReason);
}

void TFrm_Kolon_Ayarla::cxCheckListBox1ClickCheck(QListWidgetItem *item)
{
    if (m_filling || m_liste != AracListe || !m_grid)
        return;
    // Example: clearing the third entry (row 2) hides column 2 at once.
    m_grid->setColumnVisible(cxCheckListBox1->row(item), item->checkState() == Qt::Checked);
}

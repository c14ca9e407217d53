/*
 * Builds one modal window class in three makes, chosen by Kind, each editing one detail data set
 * of the data module for the register's current person. A static Setup per kind supplies the
 * object name, caption, data set member, columns, the date field stamped on adding and the width.
 * The constructor turns it into a top strip, a DataGrid and a silver bottom strip, and hands the
 * four buttons' work to a GridFormUnit. open() refuses while the register is inserting a person;
 * otherwise it builds the window on the stack, reopens its data set and runs it. While a window
 * lives, the global pointer of its kind names it.
 */
#include "zimmet.h"

#include "data/datamodul.h"
#include "protocol/editprotocol.h"
#include "widgets/datagrid.h"
#include "widgets/dialogs.h"
#include "widgets/errorreport.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Each is set by the constructor of its kind and cleared by that window's destructor, so it is
// null whenever no window of that kind exists.
TFrm_Zimmet *Frm_Demirbas = nullptr;
TFrm_Zimmet *Frm_Kkd = nullptr;
TFrm_Zimmet *Frm_isg = nullptr;

namespace {

// One grid column: the data set field, the header caption, the starting width in pixels, and
// whether the field holds a date, which matters only with deleteClearsDates.
struct ColumnSetup
{
    const char *field;
    const char *caption;
    int width;
    bool date = false;
};

// What tells the three windows apart.
struct Setup
{
    const char *objectName;
    const char *caption;
    // A member pointer, resolved against Frm_DataModule in the constructor, so each kind binds its
    // own table of the one shared module.
    ds::DataSet TFrm_DataModule::*dataSet;
    QList<ColumnSetup> columns;
    const char *dateOnAdd;  // set to today by "Satır Ekle"
    bool deleteClearsDates; // Delete empties a date cell
    int width;
};

// Isg, and any value outside the enum, falls through to the isg make, so a reference is always
// returned. The three Setups are built once, on the first call.
const Setup &setupOf(TFrm_Zimmet::Kind kind)
{
    static const Setup demirbas{"Frm_Demirbas",
                                "Demirbaş Zimmet",
                                &TFrm_DataModule::Tbl_Demirbas,
                                {{"MALZEME", "Malzeme Cinsi ", 247},
                                 {"SERI_NO", "Seri No", 124},
                                 {"MIKTAR", "Miktar", 87},
                                 {"VERILIS_TARIHI", "Veriliş Tarihi", 119, true}},
                                "VERILIS_TARIHI",
                                false,
                                504};
    static const Setup kkd{"Frm_Kkd",
                           "KKD Zimmeti",
                           &TFrm_DataModule::Tbl_KKD,
                           {{"MALZEME", "Malzeme Cinsi ", 234},
                            {"SERI_NO", "Seri No", 143},
                            {"MIKTAR", "Miktar", 78},
                            {"VERILIS_TARIHI", "Veriliş Tarihi", 109, true}},
                           "VERILIS_TARIHI",
                           false,
                           566};
    static const Setup isg{"Frm_isg",
                           "İSG Eğitimleri",
                           &TFrm_DataModule::Tbl_isg,
                           {{"EGITIM_TURU", "Eğitim Türü", 264},
                            {"ALDIGI_TARIH", "Aldığı Tarih", 137, true},
                            {"BITIS_TARIHI", "Bitiş Tarihi", 104, true}},
                           "ALDIGI_TARIH",
                           true,
                           507};
    switch (kind) {
    case TFrm_Zimmet::Kind::Demirbas:
        return demirbas;
    case TFrm_Zimmet::Kind::Kkd:
        return kkd;
    case TFrm_Zimmet::Kind::Isg:
        break;
    }
    return isg;
}

// Returns a reference so callers can assign the global itself. It has the same fall-through to
// Frm_isg as setupOf.
TFrm_Zimmet *&globalOf(TFrm_Zimmet::Kind kind)
{
    switch (kind) {
    case TFrm_Zimmet::Kind::Demirbas:
        return Frm_Demirbas;
    case TFrm_Zimmet::Kind::Kkd:
        return Frm_Kkd;
    case TFrm_Zimmet::Kind::Isg:
        break;
    }
    return Frm_isg;
}

// Each button is a fixed 82x30 and has autoDefault off, so focusing it does not make it the
// window's default button.
QPushButton *button(const char *name, const char *text, QWidget *parent, bool bold = false)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setFixedSize(82, 30);
    if (bold) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    return b;
}

const QString addingPersonText =
    QStringLiteral("Eklenmekte olan personel henüz kaydedilmedi. Zimmet ve eğitim bilgilerini "
                   "girebilmek için önce personeli \"Kaydet\" ile kaydediniz ya da eklemekten "
                   "vazgeçiniz.");

} // namespace

void TFrm_Zimmet::open(Kind kind, QWidget *over)
{
    // The caller has made sure the register holds a person. A row for a
    // person who is not stored yet would point at nobody (the database
    // refuses it, or it is lost with the person's "Vazgeç").
    if (Frm_DataModule->Tbl_Personel.state() == ds::DataSet::State::Insert) {
        // Nothing is opened and nothing is written; the message is the only effect.
        showInfo(addingPersonText, over);
        return;
    }
    guarded(over, [&] {
        // The window lives only inside this lambda. When run() returns it is destroyed, which also
        // clears its global pointer.
        TFrm_Zimmet window(kind, over);
        window.reopen();
        window.run();
    });
}

// The height is always 517; the width comes from Setup (504, 566 or 507). m_dataSet is taken from
// the module before the body runs, because the grid and the unit both need it.
TFrm_Zimmet::TFrm_Zimmet(Kind kind, QWidget *parent)
    : ModalWindow(parent, QSize(setupOf(kind).width, 517)), m_kind(kind),
      m_dataSet(&(Frm_DataModule->*setupOf(kind).dataSet))
{
    const Setup &setup = setupOf(kind);
    // If an older window of the same kind still exists, the pointer now names this one, and the
    // older one's destructor leaves it alone.
    globalOf(kind) = this;
    setObjectName(QLatin1String(setup.objectName));
    setWindowTitle(QString::fromUtf8(setup.caption));

    // 1. The top strip: "Satır Ekle", "Satır Sil".
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFixedHeight(43);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(6, 6, 6, 7);
    cxButton2 = button("cxButton2", "Satır Ekle", top);
    cxButton3 = button("cxButton3", "Satır Sil", top);
    topLayout->addWidget(cxButton2);
    topLayout->addWidget(cxButton3);
    topLayout->addStretch(1);

    // 2. The grid: cells edited in place, Enter to the next cell.
    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->view()->setObjectName(QStringLiteral("cxGridDBBandedTableView1"));
    QList<GridColumn> columns;
    for (const ColumnSetup &c : setup.columns) {
        GridColumn col;
        col.name = QStringLiteral("cxGridDBBandedTableView1") + QLatin1String(c.field);
        col.field = QLatin1String(c.field);
        col.caption = QString::fromUtf8(c.caption);
        col.width = c.width;
        col.editable = true;
        // Only the isg make sets deleteClearsDates. Delete therefore empties its two date cells
        // whole, while in a Veriliş Tarihi cell it removes one character, as in any text cell.
        col.deleteClears = setup.deleteClearsDates && c.date;
        columns.append(col);
    }
    // The row count goes in the first column's footer. first() needs a non-empty list, which every
    // Setup provides.
    columns.first().footer = GridColumn::Summary::Count;
    cxGrid1->setColumns(columns);
    cxGrid1->setFilterRowVisible(false);
    for (int c = 0; c < columns.size(); ++c)
        cxGrid1->setHeaderFilterEnabled(c, columns[c].field == QLatin1String("MIKTAR"));
    cxGrid1->setColumnsFillWidth(true);
    cxGrid1->setEnterMovesToNextCell(true);
    // A print-out of the list names the person it belongs to.
    cxGrid1->setTitleProvider([caption = windowTitle()] {
        return caption + QStringLiteral(" - ") +
               Frm_DataModule->Tbl_Personel.fieldValue(QStringLiteral("ADI_SOYADI")).toString();
    });
    cxGrid1->setDataSet(m_dataSet);

    // 3. The silver bottom strip: "Kaydet", "Vazgeç" at the right edge.
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    bottom->setFixedHeight(41);
    bottom->setAutoFillBackground(true);
    QPalette silver = bottom->palette();
    silver.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    bottom->setPalette(silver);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(6, 5, 6, 6);
    cxButton1 = button("cxButton1", "Kaydet", bottom, true);
    cxButton5 = button("cxButton5", "Vazgeç", bottom, true);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(cxButton1);
    bottomLayout->addWidget(cxButton5);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(bottom);

    // The grid form of the record editing protocol.
    m_unit = new protocol::GridFormUnit(m_dataSet, this, this);
    // The added row is left in Edit state, so typing can start at once.
    m_unit->editAfterAdd = true;
    const QString dateField = QLatin1String(setup.dateOnAdd);
    // Runs on each added row. It ties the row to the register's current ID and stamps today's date
    // into dateOnAdd. For the isg make that is ALDIGI_TARIH, so BITIS_TARIHI stays empty.
    m_unit->defaults = [dateField](ds::DataSet &d) {
        d.setFieldValue(QStringLiteral("PERSONEL_ID"),
                        Frm_DataModule->Tbl_Personel.fieldValue(QStringLiteral("ID")));
        d.setFieldValue(dateField, QDate::currentDate());
    };
    // After addRow, the new row is current, so this places the cursor on its first cell.
    m_unit->focusFirstColumn = [this] { cxGrid1->focusCell(m_dataSet->currentIndex(), 0); };

    connect(cxButton1, &QPushButton::clicked, this, &TFrm_Zimmet::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TFrm_Zimmet::cxButton2Click);
    connect(cxButton3, &QPushButton::clicked, this, &TFrm_Zimmet::cxButton3Click);
    connect(cxButton5, &QPushButton::clicked, this, &TFrm_Zimmet::cxButton5Click);
}

TFrm_Zimmet::~TFrm_Zimmet()
{
    // The global is cleared only if it still points here, so a newer window of the same kind keeps
    // its entry.
    if (globalOf(m_kind) == this)
        globalOf(m_kind) = nullptr;
}

void TFrm_Zimmet::reopen()
{
    // Closing first forces the rows to be read anew, rather than reusing what an earlier window
    // left in the data set.
    m_dataSet->close();
    m_dataSet->open();
}

void TFrm_Zimmet::cxButton2Click()
{
    m_unit->addRow();
}

void TFrm_Zimmet::cxButton3Click()
{
    m_unit->deleteRow();
}

void TFrm_Zimmet::cxButton1Click()
{
    // Commits or rolls back through the unit. The tests show that this transaction is shared with
    // the other tabs' posted rows, and that the window closes afterwards.
    m_unit->save();
}

void TFrm_Zimmet::cxButton5Click()
{
    m_unit->cancel();
}

/*
 * Builds the job-card tab on the register-tab frame over Tbl_Arac_Hareket and adds its own
 * behaviour to the frame's editing protocol. The constructor takes the frame's grid, panel and
 * buttons, fills the panel and the list, then routes "Yeni İş Kartı Ekle" and "Düzenle" through
 * this class so the cards are opened first and the edit mode can be set. The unit's afterBegin
 * hook fills the dates and times of a card being added, and beforeSaveOrCancel ends the edit mode.
 * While the edit mode is on, an accepted odometer reading posts the card or reads it again.
 */
#include "ui/vehicles/iskartitab.h"

#include "data/datamodul.h"
#include "ui/lists/excelexport.h"
#include "ui/vehicles/iskartiuyari.h"
#include "ui/vehicles/istipi.h"
#include "widgets/datagrid.h"
#include "widgets/dbedits.h"
#include "widgets/errorreport.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {

// The object names of the panel, grid, view, the five protocol buttons and the export button, the
// five captions, and the export action the frame runs on the grid.
protocol::RegisterTab::Names names()
{
    return {"Panel16",
            "cxGrid12",
            "cxGridDBBandedTableView12",
            {"cxButton16", "cxButton17", "cxButton18", "cxButton19", "cxButton20"},
            {QStringLiteral("Yeni İş Kartı Ekle"), QStringLiteral("Düzenle"),
             QStringLiteral("İş Kartı Sil"), QStringLiteral("Kaydet"), QStringLiteral("Vazgeç")},
            "cxButton23",
            [](DataGrid &grid, QWidget *parent) { excelexport::exportGrid(grid, parent); }};
}

} // namespace

TAracIsKartiTab::TAracIsKartiTab(QWidget *parent)
    : RegisterTab(&Frm_DataModule->Tbl_Arac_Hareket, names(), parent)
{
    setObjectName(QStringLiteral("AracIsKartiTab"));
    cxGrid12 = grid();
    Panel16 = panel();
    cxButton16 = button(Add);
    cxButton17 = button(Edit);
    cxButton18 = button(Delete);
    cxButton19 = button(Save);
    cxButton20 = button(Cancel);
    cxButton23 = exportButton();

    // The order matters: buildPanel creates cxDBDateEdit8, the first editor handed to
    // finishBuilding, and cxButton21, which the focus loop and the connect below use, so neither
    // may run before it.
    buildPanel();
    buildList();
    finishBuilding(cxDBDateEdit8);

    // The command buttons are left out of the Tab order.
    for (QPushButton *b : {cxButton16, cxButton17, cxButton18, cxButton19, cxButton20, cxButton21})
        b->setFocusPolicy(Qt::ClickFocus);

    // Add and Edit go through this tab (defaults, edit mode); Save and Cancel
    // switch the edit mode off before their steps.
    disconnect(cxButton16, &QPushButton::clicked, this, nullptr);
    disconnect(cxButton17, &QPushButton::clicked, this, nullptr);
    // The disconnects above drop every slot of this object on clicked, so a click runs only these
    // handlers; cxButton16Click still calls addClick itself, after opening the cards.
    connect(cxButton16, &QPushButton::clicked, this, &TAracIsKartiTab::cxButton16Click);
    connect(cxButton17, &QPushButton::clicked, this, &TAracIsKartiTab::cxButton17Click);
    // m_adding is true only inside cxButton16Click, so a card begun by "Düzenle" keeps its stored
    // dates and times; edit mode for "Düzenle" is set in cxButton17Click instead.
    unit()->afterBegin = [this] {
        if (m_adding) {
            m_editMode = true;
            fillDefaults();
        }
    };
    // Clearing the flag first makes odometerAccepted ignore any reading accepted while the card is
    // saved or cancelled.
    unit()->beforeSaveOrCancel = [this] { m_editMode = false; };
    connect(cxButton21, &QPushButton::clicked, this, &TAracIsKartiTab::cxButton21Click);
    // Both readings share one handler; only an accepted change reaches it, not every keystroke.
    for (DbLineEdit *km : {cxDBTextEdit15, cxDBTextEdit16})
        connect(km->binding(), &DbBinding::accepted, this, &TAracIsKartiTab::odometerAccepted);
}

void TAracIsKartiTab::buildPanel()
{
    Panel16->setMinimumWidth(600);
    FormBuilder &f = form();
    ds::DataSet *arac = &Frm_DataModule->Tbl_Arac;
    ds::DataSet *isTipi = &Frm_DataModule->Tbl_IsTipi;
    // Kept as a member because finishBuilding receives it as the first editor.
    cxDBDateEdit8 = f.date("cxDBDateEdit8", "ISLEM_TARIHI", QStringLiteral("İşlem Tarihi :"));
    f.lookup("cxDBLookupComboBox1", "PLAKA", QStringLiteral("Plaka :"), arac, "PLAKA");
    f.line("cxDBTextEdit14", "SURUCU_ADI", QStringLiteral("Sürücü Adı : "));
    f.date("cxDBDateEdit14", "CIKIS_TARIHI", QStringLiteral("Çıkış Tarihi :"))
        ->setDeleteClears(true);
    f.time("cxDBTimeEdit1", "CIKIS_SAAT", QStringLiteral("Çıkış Saati :"))->setDeleteClears(true);
    // Kept, like cxDBTextEdit16, for the fixed width below and the odometer connections in the
    // constructor.
    cxDBTextEdit15 = f.line("cxDBTextEdit15", "CIKIS_KM", QStringLiteral("Çıkış KM :"));
    f.date("cxDBDateEdit15", "GIRIS_TARIHI", QStringLiteral("Giriş Tarihi :"))
        ->setDeleteClears(true);
    f.time("cxDBTimeEdit2", "GIRIS_SAAT", QStringLiteral("Giriş Saati :"))->setDeleteClears(true);
    cxDBTextEdit16 = f.line("cxDBTextEdit16", "GIRIS_KM", QStringLiteral("Giriş KM :"));
    // Display only: the database works the distance out.
    f.line("cxDBTextEdit20", "TOPLAM_KM", QStringLiteral("Toplam KM :"))->setEnabled(false);
    for (DbLineEdit *e : {cxDBTextEdit15, cxDBTextEdit16})
        e->setFixedWidth(110);

    // The job type, the description and the warning line go into the second column.
    f.nextColumn();
    // The job type with "İş Tipi Ekle" to its right.
    auto *isTipiRow = new QWidget(Panel16);
    auto *rowLayout = new QHBoxLayout(isTipiRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(4);
    auto *isTipiEdit = new DbLookupCombo(isTipiRow);
    isTipiEdit->setObjectName(QStringLiteral("cxDBLookupComboBox2"));
    isTipiEdit->setListSource(isTipi, QStringLiteral("IS_TIPI_TANIM"));
    isTipiEdit->setDataField(f.dataSet(), QStringLiteral("IS_TIPI"));
    isTipiEdit->setDeleteClears(true);
    isTipiEdit->setFixedHeight(FormBuilder::RowHeight);
    isTipiEdit->setMinimumWidth(160);
    cxButton21 = makeButton("cxButton21", QStringLiteral("İş Tipi Ekle"), isTipiRow);
    cxButton21->setFixedHeight(FormBuilder::RowHeight + 2);
    // Stretch factor 1 gives the combo all spare width; the button keeps its own size.
    rowLayout->addWidget(isTipiEdit, 1);
    rowLayout->addWidget(cxButton21);
    f.row(QStringLiteral("İş Tipi :"), isTipiRow, {isTipiEdit});
    f.line("cxDBTextEdit21", "ACIKLAMA", QStringLiteral("Açıkama :"));
    // What has lapsed on the card's date, in red while the card is edited.
    auto *warning = new QLabel(Panel16);
    f.row(QString(), warning);
    // Parented to the tab, so it lives as long as the tab although no member holds it; it watches
    // the cards, the vehicles and the personnel.
    new JobCardWarning(f.dataSet(), arac, &Frm_DataModule->Tbl_Personel, warning, this);
}

void TAracIsKartiTab::buildList()
{
    // The three odometer columns share width 75, right alignment, a summed footer and grouping.
    auto km = [this](const char *field, const QString &caption) {
        GridColumn c = column(field, caption, 75);
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        c.footer = GridColumn::Summary::Sum;
        c.grouped = true;
        return c;
    };
    QList<GridColumn> c = {column("ISLEM_TARIHI", QStringLiteral("İşlem Tarihi"), 75),
                           column("PLAKA", QStringLiteral("Araç Plaka"), 100),
                           column("SURUCU_ADI", QStringLiteral("Sürücü Adı"), 130),
                           column("CIKIS_TARIHI", QStringLiteral("Çıkış Tarihi"), 75),
                           column("CIKIS_SAAT", QStringLiteral("Çıkış Saati"), 75),
                           km("CIKIS_KM", QStringLiteral("Çıkış KM")),
                           column("GIRIS_SAAT", QStringLiteral("Giriş Saati"), 75),
                           column("GIRIS_TARIHI", QStringLiteral("Giriş Tarihi"), 75),
                           km("GIRIS_KM", QStringLiteral("Giriş KM")),
                           km("TOPLAM_KM", QStringLiteral("Toplam KM")),
                           column("IS_TIPI", QStringLiteral("İş Tipi"), 120),
                           column("ACIKLAMA", QStringLiteral("Açıklama"), 180),
                           column("ID", QString(), 70)};
    // The first column, ISLEM_TARIHI, counts the cards in its footer.
    c[0].footer = GridColumn::Summary::Count;
    // ID is the last column and stays hidden.
    c.last().visible = false;
    cxGrid12->setColumns(c);
    // The list may hold a million cards: the filter's texts are worked out
    // while the user looks at the list, not at the first keystroke.
    cxGrid12->setFilterTextsPrepared(true);
}

void TAracIsKartiTab::showEvent(QShowEvent *event)
{
    RegisterTab::showEvent(event);
    // Called on every showing; openJobCards returns at once once the cards are open.
    openJobCards();
}

bool TAracIsKartiTab::openJobCards()
{
    ds::DataSet &cards = Frm_DataModule->Tbl_Arac_Hareket;
    // Nothing is done, and true returned, when the cards are already open or the database is not;
    // only an open that is tried can make the result false.
    if (cards.isOpen() || !Frm_DataModule->Database.isOpen())
        return true;
    return guarded(this, [&] { cards.open(); });
}

void TAracIsKartiTab::fillDefaults()
{
    // Each value is read from the clock when it is set.
    ds::DataSet &d = *dataSet();
    // Called only from afterBegin during an add, so the values go into the new card.
    d.setFieldValue(QStringLiteral("ISLEM_TARIHI"), QDate::currentDate());
    d.setFieldValue(QStringLiteral("CIKIS_TARIHI"), QDate::currentDate());
    d.setFieldValue(QStringLiteral("CIKIS_SAAT"), QTime::currentTime());
    d.setFieldValue(QStringLiteral("GIRIS_TARIHI"), QDate::currentDate());
    d.setFieldValue(QStringLiteral("GIRIS_SAAT"), QTime::currentTime());
}

void TAracIsKartiTab::cxButton16Click()
{
    if (!openJobCards())
        return;
    // The rollback restores m_adding when addClick returns, so the flag covers only the record
    // that call begins.
    const QScopedValueRollback adding(m_adding, true);
    addClick();
}

void TAracIsKartiTab::cxButton17Click()
{
    if (!openJobCards())
        return;
    // Edit mode follows only a successful editClick; a refused edit leaves it off.
    if (editClick())
        m_editMode = true;
}

void TAracIsKartiTab::cxButton21Click()
{
    // Blocks until the job types window is left through "Kaydet" or "İptal".
    TFrm_IsTipi::open(this);
}

void TAracIsKartiTab::odometerAccepted()
{
    ds::DataSet &d = *dataSet();
    // Readings changed while the card is only browsed, or while the table is closed, are left
    // alone.
    if (!d.isOpen() || !m_editMode)
        return;
    // Written (uncommitted) and read back: the post re-reads the row, with
    // the distance the database has set.
    guarded(this, [&] {
        // A card that is no longer in editing state has nothing to post, so only its row is read
        // again.
        if (d.isEditing())
            d.post();
        else
            d.refreshRecord();
    });
}

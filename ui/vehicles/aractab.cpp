/*
 * The vehicle tab of the register, built on the shared RegisterTab over the vehicle data set. The
 * base makes the grid, the edit panel, the five action buttons and the export button from the
 * names given to it. The constructor copies those widgets into its named members and adds two
 * buttons of its own: one opens the column chooser for the grid, the other opens the spreadsheet
 * import. It then fills the panel and the list.
 */
#include "ui/vehicles/aractab.h"

#include "data/datamodul.h"
#include "ui/lists/excelexport.h"
#include "ui/vehicles/aracexcel.h"
#include "ui/vehicles/kolonayarla.h"
#include "widgets/datagrid.h"
#include "widgets/dbedits.h"
#include "widgets/errorreport.h"

#include <QPushButton>

namespace {

// The base takes object names for the panel, grid and view, then five button names with five
// captions in matching order, then the export button's name and the action it runs, which here
// writes the grid out through the list exporter.
protocol::RegisterTab::Names names()
{
    return {"Panel8",
            "cxGrid2",
            "cxGridDBBandedTableView2",
            {"cxButton9", "cxButton10", "cxButton11", "cxButton12", "cxButton13"},
            {QStringLiteral("Yeni Araç Ekle"), QStringLiteral("Düzenle"),
             QStringLiteral("Araç Sil"), QStringLiteral("Kaydet"), QStringLiteral("Vazgeç")},
            "cxButton24",
            [](DataGrid &grid, QWidget *parent) { excelexport::exportGrid(grid, parent); }};
}

} // namespace

TAracTab::TAracTab(QWidget *parent) : RegisterTab(&Frm_DataModule->Tbl_Arac, names(), parent)
{
    setObjectName(QStringLiteral("AracTab"));
    // Each member points at a widget the base has already made from names(). button() is asked for
    // each action by its role, so the members are independent of the order in names().
    cxGrid2 = grid();
    Panel8 = panel();
    cxButton9 = button(Add);
    cxButton10 = button(Edit);
    cxButton11 = button(Delete);
    cxButton12 = button(Save);
    cxButton13 = button(Cancel);
    cxButton24 = exportButton();

    cxButton26 = addOwnButton("cxButton26", QStringLiteral("Liste Kolon Gizle/Göster"));
    cxButton28 = addOwnButton("cxButton28", QStringLiteral("Araçları Excel'den Aktar"));
    // Only this button's text colour changes; the rest of its palette is kept from the button.
    QPalette red = cxButton28->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    cxButton28->setPalette(red);
    connect(cxButton26, &QPushButton::clicked, this, &TAracTab::cxButton26Click);
    connect(cxButton28, &QPushButton::clicked, this, &TAracTab::cxButton28Click);

    // buildPanel must run before finishBuilding, because buildPanel is what sets cxDBTextEdit3.
    // Run the other way round, finishBuilding would receive nullptr.
    buildPanel();
    buildList();
    finishBuilding(cxDBTextEdit3);
}

void TAracTab::buildPanel()
{
    // Edits fill one column top to bottom, and nextColumn starts the next one, so the panel has
    // three columns. Each edit is bound to the vehicle field named in its second argument.
    FormBuilder &f = form();
    cxDBTextEdit3 = f.line("cxDBTextEdit3", "PLAKA", QStringLiteral("Araç Plaka :"));
    f.line("cxDBTextEdit6", "MARKA", QStringLiteral("Marka :"));
    f.line("cxDBTextEdit7", "MODEL", QStringLiteral("Model :"));
    f.line("cxDBTextEdit8", "YIL", QStringLiteral("Model Yıl :"));
    f.line("cxDBTextEdit9", "RUHSAT_SERINO", QStringLiteral("Ruhsat Seri No :"));
    f.line("cxDBTextEdit10", "ARAC_TIPI", QStringLiteral("Araç Tipi :"));
    f.line("cxDBTextEdit11", "ARAC_GRUBU", QStringLiteral("Araç Grubu :"));
    f.nextColumn();
    f.date("cxDBDateEdit7", "SIGORTA", QStringLiteral("Sigorta :"));
    f.date("cxDBDateEdit9", "KASKO", QStringLiteral("Kasko :"));
    f.date("cxDBDateEdit10", "MUAYENE", QStringLiteral("Muayene :"));
    f.date("cxDBDateEdit11", "PBAKIM", QStringLiteral("Periyodik Bakım :"));
    f.date("cxDBDateEdit12", "TAKOGRAF", QStringLiteral("Takograf Muayene :"));
    f.line("cxDBTextEdit12", "OBAKIM_KM", QStringLiteral("Önceki Bakım KM :"));
    f.line("cxDBTextEdit13", "BAKIM_PERYODU", QStringLiteral("Bakım Peryodu KM :"));
    f.nextColumn();
    f.date("cxDBDateEdit13", "KOLTUK_SIGORTA", QStringLiteral("Koltuk Sigortası :"));
    f.line("cxDBTextEdit17", "KURUM", QStringLiteral("Kurum Adı :"));
    f.line("cxDBTextEdit18", "BIRIM", QStringLiteral("Birim Adı :"));
    f.check("cxDBCheckBox1", "KBELGESI", QStringLiteral("K Belgesi Var"));
    f.line("cxDBTextEdit19", "HGS", QStringLiteral("Hgs :"));
    // Tab is text in the notes; Delete clears the whole note.
    f.memo("cxDBMemo2", "NOTLAR", QStringLiteral("Notlar :"), 44)->setTabChangesFocus(false);
}

void TAracTab::buildList()
{
    // The view's own column list, in the order the column chooser shows it.
    QList<GridColumn> c = {column("ID", QString(), 70),
                           column("PLAKA", QStringLiteral("Araç Plaka"), 120),
                           column("MARKA", QStringLiteral("Marka"), 136),
                           column("MODEL", QStringLiteral("Model"), 105),
                           column("YIL", QStringLiteral("Model Yıl"), 75),
                           column("SIGORTA", QStringLiteral("Sigorta Bitiş"), 75),
                           column("KASKO", QStringLiteral("Kasko Bitiş"), 75),
                           column("MUAYENE", QStringLiteral("Muayene"), 75),
                           column("PBAKIM", QStringLiteral("Periyodik Bakım"), 85),
                           column("OBAKIM_KM", QStringLiteral("Önceki Bakım KM"), 95),
                           column("BAKIM_PERYODU", QStringLiteral("Bakım Peryodu KM"), 100),
                           column("RUHSAT_SERINO", QStringLiteral("Ruhsat Seri No"), 85),
                           column("ARAC_TIPI", QStringLiteral("Araç Tipi"), 100),
                           column("TAKOGRAF", QStringLiteral("Takograf"), 75),
                           column("ARAC_GRUBU", QStringLiteral("Araç Grubu"), 120),
                           column("KOLTUK_SIGORTA", QStringLiteral("Koltuk Sigortası"), 85),
                           column("KURUM", QStringLiteral("Kurum Adı"), 150),
                           column("BIRIM", QStringLiteral("Birim Adı"), 150),
                           column("KBELGESI", QStringLiteral("K Belgesi Var"), 66),
                           column("HGS", QStringLiteral("HGS"), 150),
                           column("NOTLAR", QStringLiteral("Notlar"), 150)};
    // This is the ID key column, hidden from view.
    c[0].visible = false;
    // The plate column's footer shows the number of rows.
    c[1].footer = GridColumn::Summary::Count;
    // Index 18 in the list above is KBELGESI, the checkbox field.
    c[18].checkedText = QStringLiteral("True");
    cxGrid2->setColumns(c);
    // Left to right as shown; the key column stays hidden at the end.
    const QStringList shown = {
        "PLAKA",          "MARKA", "MODEL",  "YIL",      "ARAC_TIPI", "ARAC_GRUBU", "RUHSAT_SERINO",
        "SIGORTA",        "KASKO", "PBAKIM", "MUAYENE",  "TAKOGRAF",  "OBAKIM_KM",  "BAKIM_PERYODU",
        "KOLTUK_SIGORTA", "KURUM", "BIRIM",  "KBELGESI", "HGS",       "NOTLAR",     "ID"};
    // Each grid column is found by the view name followed by the field name, for example
    // "cxGridDBBandedTableView2PLAKA". The resulting list holds the column indices in the
    // left-to-right order they are shown.
    QList<int> order;
    for (const QString &field : shown)
        order.append(cxGrid2->columnIndex(QStringLiteral("cxGridDBBandedTableView2") + field));
    cxGrid2->setVisualOrder(order);
}

void TAracTab::cxButton26Click()
{
    // Opens the column chooser over cxGrid2, so the user can hide or show this list's columns.
    TFrm_Kolon_Ayarla::open(this, cxGrid2);
}

void TAracTab::cxButton28Click()
{
    // Opens the import window modally. A finished import commits and refreshes the vehicle data
    // set itself; a stopped or failed one undoes only its own rows.
    TFrm_Arac_Excel::open(this);
}

/*
 * Builds the personnel register tab on Tbl_Personel. The RegisterTab base receives, through
 * names(), the object names and captions of its panel, grid, five command buttons, export button
 * and exporter, and the constructor copies the widgets it creates into named members. The
 * constructor then lays out the edit panel, adds the grey strip of per-person buttons, defines the
 * grid columns and calls finishBuilding. buildStrip must run before the connects at the end,
 * because it creates cxButton6 to cxButton8. Each strip button opens a TFrm_Zimmet window of its
 * own kind, and only when at least one person exists.
 */
#include "personeltab.h"
#include "zimmet.h"

#include "data/datamodul.h"
#include "ui/lists/excelexport.h"
#include "widgets/datagrid.h"
#include "widgets/dbedits.h"
#include "widgets/dbimage.h"
#include "widgets/dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

// The blood-group choices, in the order the combo offers them.
const QStringList kanGruplari = {"A RH +",  "A RH -",  "B RH +", "B RH -",
                                 "AB RH +", "AB RH -", "0 RH +", "0 RH -"};

protocol::RegisterTab::Names names()
{
    // The five button names and captions are in Add, Edit, Delete, Save, Cancel order, which is
    // the order the constructor reads them back with button(Add) to button(Cancel).
    return {"Panel4",
            "cxGrid1",
            "cxGridDBBandedTableView1",
            {"cxButton1", "cxButton2", "cxButton3", "cxButton4", "cxButton5"},
            {QStringLiteral("Yeni Personel Ekle"), QStringLiteral("Düzenle"),
             QStringLiteral("Personel Sil"), QStringLiteral("Kaydet"), QStringLiteral("Vazgeç")},
            "cxButton25",
            [](DataGrid &grid, QWidget *parent) { excelexport::exportGrid(grid, parent); }};
}

} // namespace

TPersonelTab::TPersonelTab(QWidget *parent)
    : RegisterTab(&Frm_DataModule->Tbl_Personel, names(), parent)
{
    setObjectName(QStringLiteral("PersonelTab"));
    cxGrid1 = grid();
    Panel4 = panel();
    cxButton1 = button(Add);
    cxButton2 = button(Edit);
    cxButton3 = button(Delete);
    cxButton4 = button(Save);
    cxButton5 = button(Cancel);
    cxButton25 = exportButton();

    buildPanel();
    addStrip(buildStrip());

    // Only columns marked inGrid, the five dates, can be focused and edited in the grid; every
    // other column is edited through the panel.
    auto col = [this](const char *field, const char *caption, int width, bool inGrid = false) {
        GridColumn c = column(field, QString::fromUtf8(caption), width);
        c.focusable = inGrid;
        c.editable = inGrid;
        return c;
    };
    QList<GridColumn> columns = {col("ADI_SOYADI", "Adı Soyadı", 153),
                                 col("TCNO", "TC No", 98),
                                 col("KAN_GRUBU", "Kan Grubu", 62),
                                 col("GIRIS_TARIH", "İşe Giriş Tarihi", 75),
                                 col("ADRES", "Adres", 119),
                                 col("TELEFON", "Telefon", 95),
                                 col("PLAKA", "Araç Plakası", 99),
                                 col("IBAN", "IBAN No", 160),
                                 col("DOGUM_TARIHI", "Doğum Tarihi", 75, true),
                                 col("EHLIYET", "Ehliyet", 75, true),
                                 col("DIJITAL_EHLIYET", "D.Ehliyet", 75, true),
                                 col("PSIKOTEKNIK", "Psikoteknik", 75, true),
                                 col("SRC", "SRC", 75, true),
                                 col("ID", "", 40)};
    // The name column's footer counts the rows.
    columns[0].footer = GridColumn::Summary::Count;
    // ID comes last, 40 pixels wide and hidden.
    columns.last().visible = false;
    cxGrid1->setColumns(columns);

    // Uses the name editor and the 206-pixel height that buildPanel lays its rows out for.
    finishBuilding(cxDBTextEdit1, 206);

    connect(cxButton6, &QPushButton::clicked, this, &TPersonelTab::cxButton6Click);
    connect(cxButton7, &QPushButton::clicked, this, &TPersonelTab::cxButton7Click);
    connect(cxButton8, &QPushButton::clicked, this, &TPersonelTab::cxButton8Click);
}

void TPersonelTab::buildPanel()
{
    FormBuilder &f = form();
    f.setStretch(3);
    // The photograph has a fixed 153 × 191 size and is bound to RESIM; setDeleteClears(true) is
    // set on it as on the blood-group combo.
    cxDBImage1 = new DbImage(Panel4);
    cxDBImage1->setObjectName(QStringLiteral("cxDBImage1"));
    cxDBImage1->setFixedSize(153, 191);
    cxDBImage1->setDataField(f.dataSet(), QStringLiteral("RESIM"));
    cxDBImage1->setDeleteClears(true);

    // Eight rows in the 206 pixels of the editor area, the address two lines high.
    cxDBTextEdit1 = f.line("cxDBTextEdit1", "ADI_SOYADI", QStringLiteral("Adı Soyadı :"));
    f.line("cxDBTextEdit2", "TCNO", QStringLiteral("T.C. Kimlik No :"));
    f.combo("cxDBComboBox1", "KAN_GRUBU", QStringLiteral("Kan Grubu :"), kanGruplari)
        ->setDeleteClears(true);
    f.date("cxDBDateEdit1", "GIRIS_TARIH", QStringLiteral("İşe Giriş Tarihi :"));
    f.line("cxDBTextEdit3", "TELEFON", QStringLiteral("Telefon :"));
    f.line("cxDBTextEdit4", "PLAKA", QStringLiteral("Araç Plakası :"));
    f.line("cxDBTextEdit5", "IBAN", QStringLiteral("IBAN No :"));
    f.memo("cxDBMemo1", "ADRES", QStringLiteral("Adres :"), 36);
    f.nextColumn(2);
    f.date("cxDBDateEdit2", "DOGUM_TARIHI", QStringLiteral("Doğum Tarihi :"));
    f.date("cxDBDateEdit3", "EHLIYET", QStringLiteral("Ehliyet Yenileme:"));
    f.date("cxDBDateEdit4", "DIJITAL_EHLIYET", QStringLiteral("Dijital Ehliyet Yenileme:"));
    f.date("cxDBDateEdit5", "PSIKOTEKNIK", QStringLiteral("Psikoteknik Yenileme:"));
    f.date("cxDBDateEdit6", "SRC", QStringLiteral("Src Yenileme:"));
    // The photograph stands first, in the Tab order too.
    f.leading(cxDBImage1);
}

QWidget *TPersonelTab::buildStrip()
{
    // The silver strip with the per-person buttons.
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel5"));
    strip->setFixedHeight(42);
    strip->setAutoFillBackground(true);
    QPalette silver = strip->palette();
    // The window colour is silver, RGB 192, 192, 192.
    silver.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    strip->setPalette(silver);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 5, 6, 5);
    cxButton6 = makeButton("cxButton6", QStringLiteral("Demirbaş Malzeme"), strip);
    cxButton7 = makeButton("cxButton7", QStringLiteral("KKD Zimmeti"), strip);
    cxButton8 = makeButton("cxButton8", QStringLiteral("İSG Eğitimleri"), strip);
    // Each of the three buttons is at least 130 pixels wide; the trailing stretch keeps them
    // packed to the left.
    for (QPushButton *b : {cxButton6, cxButton7, cxButton8}) {
        b->setMinimumWidth(130);
        stripLayout->addWidget(b);
    }
    stripLayout->addStretch(1);
    return strip;
}

bool TPersonelTab::personGuard()
{
    // Any count of zero or less shows "Kayıt bulunamadı !" and returns false, so the window is not
    // opened.
    if (Frm_DataModule->Tbl_Personel.recordCount() <= 0) {
        showPlain(QStringLiteral("Kayıt bulunamadı !"), this);
        return false;
    }
    return true;
}

// The hand-out and training windows, for the focused person.
void TPersonelTab::cxButton6Click()
{
    if (personGuard())
        TFrm_Zimmet::open(TFrm_Zimmet::Kind::Demirbas, this);
}
void TPersonelTab::cxButton7Click()
{
    if (personGuard())
        TFrm_Zimmet::open(TFrm_Zimmet::Kind::Kkd, this);
}
void TPersonelTab::cxButton8Click()
{
    if (personGuard())
        TFrm_Zimmet::open(TFrm_Zimmet::Kind::Isg, this);
}

#include "personeltab.h"
#include "zimmet.h"

#include "data/datamodul.h"
#include "ui/lists/excelexport.h"
#include "protocol/editprotocol.h"
#include "widgets/datagrid.h"
#include "widgets/dbedits.h"
#include "widgets/dbimage.h"
#include "widgets/dialogs.h"
#include "widgets/errorreport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QStringList kanGruplari = {"A RH +",  "A RH -",  "B RH +", "B RH -",
                                 "AB RH +", "AB RH -", "0 RH +", "0 RH -"};

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TPersonelTab::TPersonelTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PersonelTab"));
    ds::DataSet &personel = Frm_DataModule->Tbl_Personel;

    // 1. The editor area: the panel, the protocol buttons, the export button.
    auto *editorArea = new QWidget(this);
    editorArea->setFixedHeight(206);
    auto *area = new QHBoxLayout(editorArea);
    area->setContentsMargins(4, 4, 4, 4);
    area->addWidget(buildPanel());

    auto *commands = new QGridLayout;
    cxButton1 = button(QStringLiteral("cxButton1"), QStringLiteral("Yeni Personel Ekle"), this);
    cxButton2 = button(QStringLiteral("cxButton2"), QStringLiteral("Düzenle"), this);
    cxButton3 = button(QStringLiteral("cxButton3"), QStringLiteral("Personel Sil"), this);
    cxButton4 = button(QStringLiteral("cxButton4"), QStringLiteral("Kaydet"), this);
    cxButton5 = button(QStringLiteral("cxButton5"), QStringLiteral("Vazgeç"), this);
    for (QPushButton *b : {cxButton1, cxButton2, cxButton3})
        b->setMinimumHeight(34);
    commands->addWidget(cxButton1, 0, 0, 1, 2);
    commands->addWidget(cxButton2, 1, 0, 1, 2);
    commands->addWidget(cxButton3, 2, 0, 1, 2);
    commands->addWidget(cxButton4, 3, 0);
    commands->addWidget(cxButton5, 3, 1);
    commands->setRowStretch(4, 1);
    auto *commandBox = new QWidget(editorArea);
    commandBox->setLayout(commands);
    commandBox->setFixedWidth(190);
    area->addWidget(commandBox);
    area->addStretch(1);

    cxButton25 =
        button(QStringLiteral("cxButton25"), QStringLiteral("Listeyi Excel'e \nAktar >>"), this);
    QFont bold = cxButton25->font();
    bold.setBold(true);
    cxButton25->setFont(bold);
    cxButton25->setMinimumSize(120, 44);
    auto *exportBox = new QVBoxLayout;
    exportBox->addStretch(1);
    exportBox->addWidget(cxButton25);
    area->addLayout(exportBox);

    // 2. The silver strip with the per-person buttons.
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel5"));
    strip->setFixedHeight(42);
    strip->setAutoFillBackground(true);
    QPalette silver = strip->palette();
    silver.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    strip->setPalette(silver);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 5, 6, 5);
    cxButton6 = button(QStringLiteral("cxButton6"), QStringLiteral("Demirbaş Malzeme"), strip);
    cxButton7 = button(QStringLiteral("cxButton7"), QStringLiteral("KKD Zimmeti"), strip);
    cxButton8 = button(QStringLiteral("cxButton8"), QStringLiteral("İSG Eğitimleri"), strip);
    for (QPushButton *b : {cxButton6, cxButton7, cxButton8}) {
        b->setMinimumWidth(130);
        stripLayout->addWidget(b);
    }
    stripLayout->addStretch(1);

    // 3. The register grid.
    cxGrid1 = new DataGrid(&personel, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->view()->setObjectName(QStringLiteral("cxGridDBBandedTableView1"));
    auto col = [](const char *field, const char *caption, int width, bool inGrid = false) {
        GridColumn c;
        c.name = QStringLiteral("cxGridDBBandedTableView1") + QLatin1String(field);
        c.field = QLatin1String(field);
        c.caption = QString::fromUtf8(caption);
        c.width = width;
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
                                 col("ID", "ID", 40)};
    columns[0].footer = GridColumn::Summary::Count;
    columns.last().visible = false;
    columns.last().caption.clear();
    cxGrid1->setColumns(columns);
    cxGrid1->setRowHeight(25);
    cxGrid1->setHeaderHeight(23);
    cxGrid1->setFilterRowVisible(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(editorArea);
    layout->addWidget(strip);
    layout->addWidget(cxGrid1, 1);

    // The record editing protocol over the register.
    m_unit = new protocol::EditorPanelUnit(
        &personel, Panel4, {cxButton1, cxButton2, cxButton3, cxButton4, cxButton5}, this);
    m_unit->setFirstEditor(cxDBTextEdit1);
    m_unit->applyStartState();

    connect(cxButton1, &QPushButton::clicked, this, &TPersonelTab::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TPersonelTab::cxButton2Click);
    connect(cxButton3, &QPushButton::clicked, this, &TPersonelTab::cxButton3Click);
    connect(cxButton4, &QPushButton::clicked, this, &TPersonelTab::cxButton4Click);
    connect(cxButton5, &QPushButton::clicked, this, &TPersonelTab::cxButton5Click);
    connect(cxButton6, &QPushButton::clicked, this, &TPersonelTab::cxButton6Click);
    connect(cxButton7, &QPushButton::clicked, this, &TPersonelTab::cxButton7Click);
    connect(cxButton8, &QPushButton::clicked, this, &TPersonelTab::cxButton8Click);
    connect(cxButton25, &QPushButton::clicked, this, &TPersonelTab::cxButton25Click);
    connect(cxGrid1, &DataGrid::focusedRowChanged, this,
            &TPersonelTab::cxGridDBBandedTableView1FocusedRecordChanged);
}

QWidget *TPersonelTab::buildPanel()
{
    ds::DataSet &personel = Frm_DataModule->Tbl_Personel;
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedWidth(721);

    cxDBImage1 = new DbImage(Panel4);
    cxDBImage1->setObjectName(QStringLiteral("cxDBImage1"));
    cxDBImage1->setFixedSize(153, 191);
    cxDBImage1->setDataField(&personel, QStringLiteral("RESIM"));
    cxDBImage1->setDeleteClears(true);

    auto line = [&](const char *name, const char *field) {
        auto *e = new DbLineEdit(Panel4);
        e->setObjectName(QLatin1String(name));
        e->setDataField(&personel, QLatin1String(field));
        return e;
    };
    auto date = [&](const char *name, const char *field) {
        auto *e = new DbDateEdit(Panel4);
        e->setObjectName(QLatin1String(name));
        e->setDataField(&personel, QLatin1String(field));
        e->setFixedWidth(110);
        return e;
    };
    auto *adi = line("cxDBTextEdit1", "ADI_SOYADI");
    cxDBTextEdit1 = adi;
    auto *tc = line("cxDBTextEdit2", "TCNO");
    auto *kan = new DbComboBox(Panel4);
    kan->setObjectName(QStringLiteral("cxDBComboBox1"));
    kan->setItems(kanGruplari);
    kan->setDataField(&personel, QStringLiteral("KAN_GRUBU"));
    kan->setDeleteClears(true);
    auto *giris = date("cxDBDateEdit1", "GIRIS_TARIH");
    auto *telefon = line("cxDBTextEdit3", "TELEFON");
    auto *plaka = line("cxDBTextEdit4", "PLAKA");
    auto *iban = line("cxDBTextEdit5", "IBAN");
    auto *adres = new DbMemo(Panel4);
    adres->setObjectName(QStringLiteral("cxDBMemo1"));
    adres->setDataField(&personel, QStringLiteral("ADRES"));
    adres->setDeleteClears(true);
    auto *dogum = date("cxDBDateEdit2", "DOGUM_TARIHI");
    auto *ehliyet = date("cxDBDateEdit3", "EHLIYET");
    auto *dijital = date("cxDBDateEdit4", "DIJITAL_EHLIYET");
    auto *psiko = date("cxDBDateEdit5", "PSIKOTEKNIK");
    auto *src = date("cxDBDateEdit6", "SRC");

    // Eight rows in the 206 pixels of the editor area, the address two lines high.
    for (QWidget *e : {static_cast<QWidget *>(adi), static_cast<QWidget *>(tc),
                       static_cast<QWidget *>(kan), static_cast<QWidget *>(giris),
                       static_cast<QWidget *>(telefon), static_cast<QWidget *>(plaka),
                       static_cast<QWidget *>(iban), static_cast<QWidget *>(dogum),
                       static_cast<QWidget *>(ehliyet), static_cast<QWidget *>(dijital),
                       static_cast<QWidget *>(psiko), static_cast<QWidget *>(src)})
        e->setFixedHeight(21);
    adres->setFixedHeight(36);
    auto *first = new QGridLayout;
    first->setVerticalSpacing(2);
    const QList<QPair<const char *, QWidget *>> firstColumn = {
        {"Adı Soyadı :", adi},         {"T.C. Kimlik No :", tc}, {"Kan Grubu :", kan},
        {"İşe Giriş Tarihi :", giris}, {"Telefon :", telefon},   {"Araç Plakası :", plaka},
        {"IBAN No :", iban},           {"Adres :", adres}};
    for (int r = 0; r < firstColumn.size(); ++r) {
        first->addWidget(label(QString::fromUtf8(firstColumn[r].first), Panel4), r, 0);
        first->addWidget(firstColumn[r].second, r, 1);
    }
    auto *second = new QGridLayout;
    second->setVerticalSpacing(2);
    const QList<QPair<const char *, QWidget *>> secondColumn = {
        {"Doğum Tarihi :", dogum},
        {"Ehliyet Yenileme:", ehliyet},
        {"Dijital Ehliyet Yenileme:", dijital},
        {"Psikoteknik Yenileme:", psiko},
        {"Src Yenileme:", src}};
    for (int r = 0; r < secondColumn.size(); ++r) {
        second->addWidget(label(QString::fromUtf8(secondColumn[r].first), Panel4), r, 0);
        second->addWidget(secondColumn[r].second, r, 1);
    }
    second->setRowStretch(int(secondColumn.size()), 1);

    auto *layout = new QHBoxLayout(Panel4);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(cxDBImage1, 0, Qt::AlignTop);
    layout->addLayout(first, 3);
    layout->addSpacing(6);
    layout->addLayout(second, 2);

    // Tab (and Enter) order: the photograph, the first column, the second.
    QWidget *order[] = {cxDBImage1, adi,   tc,    kan,     giris,   telefon, plaka,
                        iban,       adres, dogum, ehliyet, dijital, psiko,   src};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    return Panel4;
}

void TPersonelTab::cxButton1Click()
{
    m_unit->add();
}
void TPersonelTab::cxButton2Click()
{
    m_unit->edit();
}
void TPersonelTab::cxButton3Click()
{
    m_unit->remove();
}
void TPersonelTab::cxButton4Click()
{
    m_unit->save();
}
void TPersonelTab::cxButton5Click()
{
    m_unit->cancel();
}

void TPersonelTab::cxGridDBBandedTableView1FocusedRecordChanged()
{
    m_unit->focusedRowChanged();
}

bool TPersonelTab::personGuard()
{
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

void TPersonelTab::cxButton25Click()
{
    guarded(this, [&] { excelexport::exportGrid(*cxGrid1, this); });
}

/*
 * Edits the list of companies held in Frm_DataModule_Firma's FIRMA_TANIM table through the generic
 * list editor, whose unit runs add, edit, save, cancel and close for the buttons. FormShow reads
 * the data folder from the settings, and createDatabases needs it when companies were added. On
 * Save, the unit's check rejects an empty or repeated company code. Then each added company gets a
 * database file in the data folder, with its name written into DATA_YOL. If the Save fails, those
 * files are deleted; after a commit they are kept.
 */
#include "ui/admin/firma.h"

#include "data/companyfile.h"
#include "data/datamodul_firma.h"
#include "settings/settingspaths.h"
#include "widgets/dbpropertylist.h"
#include "widgets/dialogs.h"
#include "widgets/errorreport.h"

#include <QBoxLayout>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

// Set by the constructor, and cleared by the destructor only while it still points at that window,
// so a newer window's pointer is not wiped.
TFrm_Firma_Tanimlari *Frm_Firma_Tanimlari = nullptr;

namespace {

// Used both as the unit's save error and as the explanation added to a database error raised while
// files are being made.
const QString SaveFailed = QStringLiteral("Şirket bilgileri kaydedilemedi.");

} // namespace

// Frm_DataModule_Firma must already exist, since its table is taken here; an empty settingsDir
// falls back to settingsFolder().
TFrm_Firma_Tanimlari::TFrm_Firma_Tanimlari(QWidget *parent, const QString &settingsDir)
    : ListEditorWindow(parent, &Frm_DataModule_Firma->Tbl_Firma_Tanim,
                       {QSize(620, 420), 100, QStringLiteral("Şirket Listesi"),
                        QStringLiteral("Şirket Tanımları")}),
      m_settingsDir(settingsDir.isEmpty() ? settingsFolder() : settingsDir)
{
    Frm_Firma_Tanimlari = this;
    setObjectName(QStringLiteral("Frm_Firma_Tanimlari"));
    setWindowTitle(QStringLiteral("Şirket Bilgisi"));

    // The grid column's name is the field appended to a fixed prefix, e.g. "FIRMA_KODU" gives
    // "cxGrid1DBTableView1FIRMA_KODU".
    auto col = [](const char *field, const char *caption, int width) {
        GridColumn c;
        c.name = QStringLiteral("cxGrid1DBTableView1") + QLatin1String(field);
        c.field = QLatin1String(field);
        c.caption = QString::fromUtf8(caption);
        c.width = width;
        return c;
    };
    setListColumns({col("FIRMA_KODU", "Firma Kodu", 100), col("UNVANI", "Firma Ünvanı", 260),
                    col("DATA_YOL", "Veri Tabanı Adı", 140)});
    cxButton1 = addListButton("cxButton1", QStringLiteral("Firma Ekle"));
    cxButton2 = addListButton("cxButton2", QStringLiteral("Firma Değiştir"));
    cxButton4 = addCloseButton("cxButton4", QStringLiteral("Kapat"));

    // The property list: code, title and the database's name; the other
    // columns of the company are carried but never shown.
    DbPropertyList *list = cxDBVerticalGrid1;
    const int code = list->addRow(QStringLiteral("Firma Kodu"), QStringLiteral("FIRMA_KODU"));
    list->setCaptionColor(code, Qt::red);
    // The sign-in matches the code exactly as typed there, where letters
    // are not made capitals: the code is kept as typed here too.
    list->editorWidget(code)->setProperty("keepCase", true);
    list->addRow(QStringLiteral("Firma Ünvanı"), QStringLiteral("UNVANI"));
    // Read-only because createDatabases fills DATA_YOL with the name of the file it makes.
    const int base = list->addRow(QStringLiteral("Veri Tabanı Adı"), QStringLiteral("DATA_YOL"));
    list->setCaptionColor(base, Qt::gray);
    list->setRowReadOnly(base, true);
    const QList<QPair<const char *, const char *>> hidden = {{"Adres", "ADRES_1"},
                                                             {"Adres (devam)", "ADRES_2"},
                                                             {"Posta Kodu", "POSTA_KODU"},
                                                             {"İlçe", "ILCE"},
                                                             {"İl", "IL"},
                                                             {"Telefon 1", "TELEFON_1"},
                                                             {"Telefon 2", "TELEFON_2"},
                                                             {"Faks", "FAKS"},
                                                             {"Gsm", "GSM"},
                                                             {"Vergi Dairesi", "VERGI_DAIRESI"},
                                                             {"Vergi No", "VERGI_NO"},
                                                             {"Web Adresi", "WEB_ADRESI"},
                                                             {"E-Mail Adresi", "EMAIL_ADRESI"},
                                                             {"Banka Adı", "OZEL_ALAN_1"},
                                                             {"Banka Şubesi", "OZEL_ALAN_2"},
                                                             {"Şube Kodu", "OZEL_ALAN_3"},
                                                             {"Hesap No", "OZEL_ALAN_4"}};
    // Each hidden row is still added, so its field stays bound though the user never sees it.
    for (const auto &[caption, field] : hidden)
        list->setRowVisible(list->addRow(QString::fromUtf8(caption), QLatin1String(field)), false);
    list->setRowVisible(list->addRow(QStringLiteral("Notlar"), QStringLiteral("NOTLAR"),
                                     DbPropertyList::Editor::Memo),
                        false);

    Label1 = new QLabel(QStringLiteral("Uyarı : Firma Kodunu boş bırakmayınız."), cxTabSheet2);
    Label1->setObjectName(QStringLiteral("Label1"));
    editorBottomRow()->insertWidget(0, Label1);
    cxButton5 = addEditorButton("cxButton5", QStringLiteral("Kaydet"));
    cxButton6 = addEditorButton("cxButton6", QStringLiteral("İptal"));

    makeUnit({cxButton1, cxButton2, nullptr, cxButton5, cxButton6, cxButton4, nullptr, {}});
    protocol::ListEditorUnit *u = unit();
    u->nothingToEdit = QStringLiteral("Değiştirilecek firma kaydı bulunamadı !");
    // The check, createDatabases, the file removal and the clearing of the made-file list are
    // hooks the unit calls during its Save.
    u->check = [this] { return checkRecords([this](int row) { return codeProblem(row); }); };
    u->beforePost = [this] { createDatabases(); };
    u->saveFailed = [this] { removeCreatedDatabases(); };
    u->afterCommit = [this] { m_madeFiles.clear(); };
    u->saveError = SaveFailed;
    // After a save or a cancel the list is read again from its first row.
    u->rereadAfterSave = protocol::ListEditorUnit::Reread::FromFirstRow;
    u->rereadAfterCancel = protocol::ListEditorUnit::Reread::FromFirstRow;

    connect(cxButton1, &QPushButton::clicked, this, &TFrm_Firma_Tanimlari::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TFrm_Firma_Tanimlari::cxButton2Click);
    connect(cxButton5, &QPushButton::clicked, this, &TFrm_Firma_Tanimlari::cxButton5Click);
    connect(cxButton6, &QPushButton::clicked, this, &TFrm_Firma_Tanimlari::cxButton6Click);
    connect(cxButton4, &QPushButton::clicked, this, &TFrm_Firma_Tanimlari::cxButton4Click);

    FormCreate();
}

TFrm_Firma_Tanimlari::~TFrm_Firma_Tanimlari()
{
    if (Frm_Firma_Tanimlari == this)
        Frm_Firma_Tanimlari = nullptr;
}

void TFrm_Firma_Tanimlari::open(QWidget *parent)
{
    // The window lives only for this call; when run() returns it is destroyed, which also resets
    // the global pointer.
    guarded(parent, [parent] {
        TFrm_Firma_Tanimlari window(parent);
        window.run();
    });
}

void TFrm_Firma_Tanimlari::FormShow()
{
    // The folder is read each time the window is shown. While it is empty, createDatabases refuses
    // to save added companies, but edits to existing ones still go through.
    guarded(this, [this] { m_dataFolder = readDataFolder(m_settingsDir); });
    ListEditorWindow::FormShow();
}

void TFrm_Firma_Tanimlari::cxButton1Click()
{
    unit()->add();
}

void TFrm_Firma_Tanimlari::cxButton2Click()
{
    unit()->edit();
}

void TFrm_Firma_Tanimlari::cxButton5Click()
{
    unit()->save();
}

void TFrm_Firma_Tanimlari::cxButton6Click()
{
    unit()->cancel();
}

void TFrm_Firma_Tanimlari::cxButton4Click()
{
    unit()->close();
}

// The sign-in opens the first company with the typed code, so a second
// company with the same code could never be signed in to.
QString TFrm_Firma_Tanimlari::codeProblem(int row) const
{
    const ds::DataSet &d = *dataSet();
    const QString code = d.value(row, d.requireField(QStringLiteral("FIRMA_KODU"))).toString();
    // A code of only spaces counts as empty; the row itself is excluded when looking for the same
    // code elsewhere.
    if (code.trimmed().isEmpty())
        return QStringLiteral("Firma kodu boş bırakılamaz. Lütfen firma kodu giriniz.");
    if (takenElsewhere(QStringLiteral("FIRMA_TANIM"), QStringLiteral("FIRMA_KODU"), code, row))
        return QStringLiteral("\"%1\" kodlu başka bir firma var. Girişte aynı kodlu firmalardan "
                              "yalnız ilki açılabilir; lütfen başka bir firma kodu giriniz.")
            .arg(code);
    return {};
}

// Every company added since the last Save gets a database of its own, made
// only now that the codes have passed the check. A failure stops the Save
// and removes what was made (see removeCreatedDatabases).
void TFrm_Firma_Tanimlari::createDatabases()
{
    ds::DataSet &d = *dataSet();
    const QList<QVariant> added = unit()->addedKeys();
    // With no added companies nothing is made, so an edit-only Save needs no data folder.
    if (added.isEmpty())
        return;
    if (m_dataFolder.isEmpty())
        throw orv::Error(QStringLiteral("Veri klasörü ayarlanmamış; firma kaydedilmedi."),
                         QStringLiteral("%1 dosyasında [DB_YOL] \"Veri Tabani Yol\" değeri yok.")
                             .arg(dbSettingsFile(m_settingsDir)));
    const int dataYol = d.requireField(QStringLiteral("DATA_YOL"));
    // Compares case-insensitively against every row's DATA_YOL, including rows given a name
    // earlier in this loop, so two companies added in one Save never get the same file name.
    const auto taken = [&](const QString &name) {
        for (int row = 0; row < d.recordCount(); ++row)
            if (d.value(row, dataYol).toString().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Example: added A, B and C with B current gives the order A, C, B. If the current record is
    // not a new one, it is left out.
    const QVariant current = d.keyValue();
    QList<QVariant> order;
    for (const QVariant &key : added)
        if (key != current)
            order << key;
    if (added.contains(current))
        order << current; // last, so that the Save posts it as it posts any record
    try {
        for (const QVariant &key : order) {
            const int row = rowOfKey(key);
            // A key with no row left in the data set is skipped.
            if (row < 0)
                continue;
            // Moving to the row makes setFieldValue write into it. Other added rows are posted
            // here; the current one is left for the Save's own post.
            d.setCurrentIndex(row);
            data::NewCompanyDatabase made;
            try {
                made = data::createCompanyDatabaseFile(m_dataFolder, now(), taken);
            } catch (const orv::Error &e) {
                throw orv::Error(QStringLiteral("Yeni firmanın veri tabanı oluşturulamadı; firma "
                                                "kaydedilmedi."),
                                 e.message());
            }
            // The path is recorded as soon as the file exists, so a later failure in this loop or
            // in the Save deletes it too.
            m_madeFiles << made.path;
            d.setFieldValue(dataYol, made.dataYol);
            if (key != current)
                d.post();
        }
        // Returns to the record that was current when the Save began.
        d.setCurrentIndex(rowOfKey(current));
    } catch (const fb::Error &e) {
        // Only database errors are wrapped here; an orv::Error, such as a failed file creation,
        // passes through as thrown.
        throw e.explained(SaveFailed);
    }
}

void TFrm_Firma_Tanimlari::removeCreatedDatabases()
{
    // Every file made since the last commit is deleted, and the list is emptied so that the same
    // paths are not deleted again later.
    for (const QString &path : std::as_const(m_madeFiles))
        QFile::remove(path);
    m_madeFiles.clear();
}

/*
 * Builds the user accounts window over the catalogue module's Tbl_Kullanici table. The list shows
 * the name and a masked password. The property list holds the same two fields plus five rights
 * checkboxes, which are added and then hidden. The six buttons each forward to one step of the
 * ListEditorUnit: add, edit, remove, save, cancel or close. The unit calls back into
 * accountProblem (through checkRecords) before a save, into confirmDelete before a delete and into
 * canClose before closing. After a commit it refreshes Tbl_Kullanicilar if that table is open.
 */
#include "ui/admin/kullanici.h"

#include "data/datamodul_firma.h"
#include "widgets/dbpropertylist.h"
#include "widgets/dialogs.h"
#include "widgets/errorreport.h"

#include <QPushButton>
#include <QTableView>

// Set by the constructor; the destructor clears it only while it still points at that window, so a
// newer window's pointer survives an older window's destruction.
TFrm_Kullanici *Frm_Kullanici = nullptr;

TFrm_Kullanici::TFrm_Kullanici(QWidget *parent)
    : ListEditorWindow(parent, &Frm_DataModule_Firma->Tbl_Kullanici,
                       {QSize(540, 400), 125, QStringLiteral("Kullanıcı Listesi"),
                        QStringLiteral("Kullanıcı Tanımları")})
{
    Frm_Kullanici = this;
    setObjectName(QStringLiteral("Frm_Kullanici"));
    setWindowTitle(QStringLiteral("Kullanıcı Bilgisi"));

    GridColumn name;
    name.name = QStringLiteral("cxGrid1DBTableView1KULLANICI_ADI");
    name.field = QStringLiteral("KULLANICI_ADI");
    name.caption = QStringLiteral("Kullanıcı Adı");
    name.width = 200;
    // Copying name carries over every column setting that is not overwritten below; only name,
    // field, caption, width and masked differ.
    GridColumn password = name;
    password.name = QStringLiteral("cxGrid1DBTableView1SIFRE");
    password.field = QStringLiteral("SIFRE");
    password.caption = QStringLiteral("Şifre");
    password.width = 160;
    password.masked = true;
    setListColumns({name, password});
    cxButton1 = addListButton("cxButton1", QStringLiteral("Kullanıcı Ekle"));
    cxButton2 = addListButton("cxButton2", QStringLiteral("Kullanıcı Değiştir"));
    cxButton3 = addListButton("cxButton3", QStringLiteral("Kullanıcı Sil"));
    cxButton4 = addCloseButton("cxButton4", QStringLiteral("Kapat"));

    // The property list: name and password; the rights flags are carried
    // but never shown.
    DbPropertyList *list = cxDBVerticalGrid1;
    // addRow returns the row's index, kept here to colour the caption and to reach the row's
    // editor widget.
    const int user = list->addRow(QStringLiteral("Kullanıcı Adı"), QStringLiteral("KULLANICI_ADI"));
    const int secret = list->addRow(QStringLiteral("Şifre"), QStringLiteral("SIFRE"),
                                    DbPropertyList::Editor::Password);
    list->setCaptionColor(user, Qt::red);
    // The sign-in matches the name exactly as typed there, where letters
    // are not made capitals: the name is kept as typed here too.
    list->editorWidget(user)->setProperty("keepCase", true);
    list->setCaptionColor(secret, Qt::red);
    const QList<QPair<const char *, const char *>> flags = {{"Ekle", "EKLE"},
                                                            {"Değiştir", "DEGISTIR"},
                                                            {"Sil", "SIL"},
                                                            {"İncele", "INCELE"},
                                                            {"Yönetici", "YONETICI"}};
    // Each flag row is created as a check editor and hidden at once, so the field stays bound to
    // the record while the user never sees it.
    for (const auto &[caption, field] : flags)
        list->setRowVisible(list->addRow(QString::fromUtf8(caption), QLatin1String(field),
                                         DbPropertyList::Editor::Check),
                            false);
    cxButton5 = addEditorButton("cxButton5", QStringLiteral("Kaydet"));
    cxButton6 = addEditorButton("cxButton6", QStringLiteral("İptal"));

    makeUnit({cxButton1, cxButton2, cxButton3, cxButton5, cxButton6, cxButton4, nullptr, {}});
    protocol::ListEditorUnit *u = unit();
    // A record the unit adds starts with YONETICI set to "False", since the hidden administrator
    // row cannot be filled in by the user.
    u->defaults = [](ds::DataSet &d) { d.setFieldText(QStringLiteral("YONETICI"), "False"); };
    u->nothingToEdit = QStringLiteral("Değiştirilecek kullanici kaydı bulunamadı !");
    // The check runs accountProblem on the current row and on every row added since the last save;
    // the first non-empty message stops the save.
    u->check = [this] { return checkRecords([this](int row) { return accountProblem(row); }); };
    u->confirmDelete = [this] { return confirmDelete(); };
    u->canClose = [this] { return canClose(); };
    u->saveError = QStringLiteral("Kullanıcı bilgileri kaydedilemedi.");
    // The sign-in's view of the accounts follows at once.
    u->afterCommit = [] {
        if (Frm_DataModule_Firma->Tbl_Kullanicilar.isOpen())
            Frm_DataModule_Firma->Tbl_Kullanicilar.fullRefresh();
    };
    u->rereadAfterSave = protocol::ListEditorUnit::Reread::SameRecord;
    u->rereadAfterCancel = protocol::ListEditorUnit::Reread::FromFirstRow;

    connect(cxButton1, &QPushButton::clicked, this, &TFrm_Kullanici::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TFrm_Kullanici::cxButton2Click);
    connect(cxButton3, &QPushButton::clicked, this, &TFrm_Kullanici::cxButton3Click);
    connect(cxButton5, &QPushButton::clicked, this, &TFrm_Kullanici::cxButton5Click);
    connect(cxButton6, &QPushButton::clicked, this, &TFrm_Kullanici::cxButton6Click);
    connect(cxButton4, &QPushButton::clicked, this, &TFrm_Kullanici::cxButton4Click);

    FormCreate();
}

TFrm_Kullanici::~TFrm_Kullanici()
{
    if (Frm_Kullanici == this)
        Frm_Kullanici = nullptr;
}

void TFrm_Kullanici::open(QWidget *parent)
{
    guarded(parent, [parent] {
        // The window lives on the stack: run returns when it closes, and the destructor then
        // closes the data set and clears Frm_Kullanici.
        TFrm_Kullanici window(parent);
        window.run();
    });
}

void TFrm_Kullanici::cxButton1Click()
{
    unit()->add();
}

void TFrm_Kullanici::cxButton2Click()
{
    unit()->edit();
}

void TFrm_Kullanici::cxButton3Click()
{
    unit()->remove();
}

void TFrm_Kullanici::cxButton5Click()
{
    unit()->save();
}

void TFrm_Kullanici::cxButton6Click()
{
    unit()->cancel();
}

void TFrm_Kullanici::cxButton4Click()
{
    unit()->close();
}

// An account the sign-in could never accept is refused: the sign-in needs
// both texts, finds the first account with the typed name, and compares
// the password as the catalogue gives it back, without trailing blanks.
QString TFrm_Kullanici::accountProblem(int row) const
{
    const ds::DataSet &d = *dataSet();
    const QString name = d.value(row, d.requireField(QStringLiteral("KULLANICI_ADI"))).toString();
    const QString password = d.value(row, d.requireField(QStringLiteral("SIFRE"))).toString();
    // An all-blank text fails here. For example "  " trims to empty.
    if (name.trimmed().isEmpty() || password.trimmed().isEmpty())
        return QStringLiteral("Kullanıcı Adı ve Şifre  Boş Bırakılamaz !");
    // back() is reached only with a non-empty text, because an empty one has already failed the
    // trimmed check. "ali " passes the first check but fails this one.
    if (name.back().isSpace() || password.back().isSpace())
        return QStringLiteral("Kullanıcı adı ve şifre boşlukla bitemez: girişte sondaki "
                              "boşluklar tutulmaz.");
    // The lookup leaves out this row's own key, so saving an unchanged account does not find
    // itself as a duplicate.
    if (takenElsewhere(QStringLiteral("KULLANICI"), QStringLiteral("KULLANICI_ADI"), name, row))
        return QStringLiteral("\"%1\" adlı bir kullanıcı zaten var. Girişte aynı adlı "
                              "kullanıcılardan yalnız ilki kullanılabilir; lütfen başka bir "
                              "kullanıcı adı giriniz.")
            .arg(name);
    return {};
}

bool TFrm_Kullanici::confirmDelete()
{
    // With one record (or none) deleting is refused, so at least one account remains to sign in
    // with.
    if (dataSet()->recordCount() < 2) {
        showInfo(QStringLiteral("Tek Kullanıcıda Silme İşlemi Yapılamaz !"), this);
        return false;
    }
    return Dialogs::instance().question(this,
                                        QStringLiteral("Kullanıcı kaydını silmek istiyor "
                                                       "musunuz ?"),
                                        QStringLiteral("Bilgi"),
                                        Dialogs::Icon::Warning) == Dialogs::Answer::Yes;
}

bool TFrm_Kullanici::canClose()
{
    // Zero records keeps the window open until an account has been added.
    if (dataSet()->recordCount() > 0)
        return true;
    showPlain(QStringLiteral("Kullanıcı ekleyiniz"), this);
    return false;
}

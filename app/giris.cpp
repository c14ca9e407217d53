#include "app/giris.h"

#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "fb/connection.h"
#include "settings/settingspaths.h"
#include "ui/main/anaform.h"
#include "widgets/dialogs.h"
#include "widgets/errorreport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

TFrm_Giris *Frm_Giris = nullptr;

void removeStaleAliases()
{
    // Nothing is kept outside the settings files; see the header.
}

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A simple head-and-shoulders figure for the picture beside the sign-in group.
QPixmap userPicture()
{
    const int w = 96, h = 112;
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, 0, h);
    background.setColorAt(0, QColor(0xe8, 0xf0, 0xfa));
    background.setColorAt(1, QColor(0xc4, 0xd6, 0xee));
    p.setPen(QPen(QColor(0x7a, 0x96, 0xbe), 1));
    p.setBrush(background);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 8, 8);

    const QColor figure(0x3c, 0x5a, 0x8c);
    p.setPen(Qt::NoPen);
    p.setBrush(figure);
    p.drawEllipse(QPointF(w / 2.0, 38), 19, 21); // head
    QPainterPath body;                           // shoulders
    body.moveTo(14, h - 8);
    body.cubicTo(14, 70, 30, 64, w / 2.0, 64);
    body.cubicTo(w - 30, 64, w - 14, 70, w - 14, h - 8);
    body.closeSubpath();
    p.drawPath(body);
    return pixmap;
}

QLabel *linkLabel(const QString &shown, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<a href=\"#\" style=\"color:#0000ff; font-weight:bold; "
                                  "text-decoration:none\">%1</a>")
                       .arg(shown.toHtmlEscaped()));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse); // not in the tab chain
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The row whose field holds exactly text (case and blanks count), or -1. An
// empty text matches nothing: empty values are kept as NULL.
int findExact(const ds::DataSet &set, const QString &field, const QString &value)
{
    if (value.isEmpty())
        return -1;
    const int f = set.requireField(field);
    for (int row = 0; row < set.recordCount(); ++row) {
        const QVariant v = set.value(row, f);
        if (!v.isNull() && v.toString() == value)
            return row;
    }
    return -1;
}

} // namespace

TFrm_Giris::TFrm_Giris(const QString &settingsDir, QWidget *parent)
    : QDialog(parent), m_settingsDir(settingsDir)
{
    Frm_Giris = this;
    setObjectName(QStringLiteral("Frm_Giris"));
    setWindowTitle(text("ORV Daredaz - Personel Araç Takip 5.0.1"));
    // A caption without buttons: the window is left through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // --- The sign-in group beside the picture -----------------------------
    auto *Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(userPicture());
    Image1->setAlignment(Qt::AlignCenter);

    auto *cxGroupBox1 = new QGroupBox(text(" Kullanıcı Girişi "), this);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));

    cxComboBox1 = new QComboBox(cxGroupBox1);
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    cxComboBox1->setEditable(true);
    // The code is taken exactly as typed: no completion, no matching of the
    // list without regard to case, and nothing added to the list.
    cxComboBox1->setInsertPolicy(QComboBox::NoInsert);
    cxComboBox1->setCompleter(nullptr);

    cxTextEdit1 = new QLineEdit(cxGroupBox1);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxTextEdit2 = new QLineEdit(cxGroupBox1);
    cxTextEdit2->setObjectName(QStringLiteral("cxTextEdit2"));
    cxTextEdit2->setEchoMode(QLineEdit::Password);

    cb1 = new QCheckBox(text("Kullanıcı Bilgilerini Anımsa "), cxGroupBox1);
    cb1->setObjectName(QStringLiteral("cb1"));
    cb1->setChecked(false);

    auto *grid = new QGridLayout(cxGroupBox1);
    grid->setHorizontalSpacing(8);
    grid->addWidget(new QLabel(text("Firma Kodu :"), cxGroupBox1), 0, 0);
    grid->addWidget(cxComboBox1, 0, 1);
    grid->addWidget(new QLabel(text("Kullanıcı Adı:"), cxGroupBox1), 1, 0);
    grid->addWidget(cxTextEdit1, 1, 1);
    grid->addWidget(new QLabel(text("Şifre           :"), cxGroupBox1), 2, 0);
    grid->addWidget(cxTextEdit2, 2, 1);
    grid->addWidget(cb1, 3, 1);
    grid->setColumnMinimumWidth(1, 190);

    auto *top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addWidget(cxGroupBox1, 1);

    // --- The maker's lines -------------------------------------------------
    auto *maker = new QLabel(text(MakerName), this);
    QFont makerFont = maker->font();
    makerFont.setBold(true);
    maker->setFont(makerFont);
    auto *phones =
        new QLabel(text("Tel : %1    Gsm : %2").arg(text(MakerPhone), text(MakerMobile)), this);
    lblWeb = linkLabel(text(WebAddress), this);
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    lblMail = linkLabel(text(MailAddress), this);
    lblMail->setObjectName(QStringLiteral("lblMail"));
    connect(lblWeb, &QLabel::linkActivated, this, &TFrm_Giris::lblWebClick);
    connect(lblMail, &QLabel::linkActivated, this, &TFrm_Giris::lblMailClick);

    auto *contact = new QGridLayout;
    contact->setHorizontalSpacing(6);
    contact->setVerticalSpacing(2);
    contact->addWidget(maker, 0, 0, 1, 2);
    contact->addWidget(phones, 1, 0, 1, 2);
    contact->addWidget(new QLabel(text("Web Sitemiz :"), this), 2, 0);
    contact->addWidget(lblWeb, 2, 1);
    contact->addWidget(new QLabel(text("E-Mail  :"), this), 3, 0);
    contact->addWidget(lblMail, 3, 1);
    contact->setColumnStretch(1, 1);

    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    // --- Buttons: OK left of cancel, at the right edge ------------------
    cxButton1 = new QPushButton(text("&Tamam"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton2 = new QPushButton(text("İ&ptal"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    // Enter is handled per control below; no button is pressed by Enter
    // pressed elsewhere in the window.
    for (QPushButton *b : {cxButton1, cxButton2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(contact);
    main->addWidget(separator);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize); // fixed size

    setTabOrder(cxComboBox1, cxTextEdit1);
    setTabOrder(cxTextEdit1, cxTextEdit2);
    setTabOrder(cxTextEdit2, cb1);
    setTabOrder(cb1, cxButton2);
    setTabOrder(cxButton2, cxButton1);

    connect(cxButton1, &QPushButton::clicked, this, &TFrm_Giris::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TFrm_Giris::cxButton2Click);
    for (QObject *o :
         {static_cast<QObject *>(cxComboBox1), static_cast<QObject *>(cxComboBox1->lineEdit()),
          static_cast<QObject *>(cxTextEdit1), static_cast<QObject *>(cxTextEdit2),
          static_cast<QObject *>(cxButton1), static_cast<QObject *>(cxButton2)})
        o->installEventFilter(this);

    cxComboBox1->setFocus();
    main->activate(); // fixed at its natural size from the start

    // Start-up steps that belong to the window's creation.
    removeStaleAliases();
    if (!Frm_DataModule_Firma)
        new TFrm_DataModule_Firma; // sets Frm_DataModule_Firma; lives for the run
    if (!Frm_DataModule)
        new TFrm_DataModule; // sets Frm_DataModule; lives for the run
}

TFrm_Giris::~TFrm_Giris()
{
    if (Frm_Giris == this)
        Frm_Giris = nullptr;
}

void TFrm_Giris::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_formShowRun)
        return;
    m_formShowRun = true;
    // Once the window is on the screen, so that an error box opens over it.
    QMetaObject::invokeMethod(this, &TFrm_Giris::FormShow, Qt::QueuedConnection);
}

void TFrm_Giris::FormShow()
{
    guarded(this, [this] {
        m_dataFolder = readDataFolder(m_settingsDir);
        m_login = readServerLogin(m_settingsDir);
        // The lock directory goes inside the data folder; a missing data
        // folder is refused there, and no folder is created for it.
        fb::Connection::configureLockDirectory(m_dataFolder);
        Frm_DataModule_Firma->connectCatalogue(firmDatabasePath(m_dataFolder), m_login);

        // The list is filled as the catalogue returns the codes; what the box
        // shows is left as it was (filling an empty list would otherwise put
        // the first code into it).
        ds::DataSet &firmalar = Frm_DataModule_Firma->Tbl_Firmalar;
        firmalar.open();
        const QString shown = cxComboBox1->currentText();
        const int code = firmalar.requireField(QStringLiteral("FIRMA_KODU"));
        for (int row = 0; row < firmalar.recordCount(); ++row)
            cxComboBox1->addItem(firmalar.value(row, code).toString());
        cxComboBox1->setEditText(shown);

        const RememberMe remembered = loadRememberMe(m_settingsDir);
        if (remembered.animsa == QLatin1String(RememberTrue))
            cb1->setChecked(true);
        else if (remembered.animsa == QLatin1String(RememberFalse))
            cb1->setChecked(false);
        cxComboBox1->setEditText(remembered.firma);
        cxTextEdit1->setText(remembered.kullanici);
        cxTextEdit2->setText(remembered.sifre);

        if (cb1->isChecked() && cxButton1->isEnabled())
            cxButton1->setFocus();
    });
}

void TFrm_Giris::cxButton1Click()
{
    // The main window exists only after a completed sign-in: nothing is left
    // to do, and a second one must never be made.
    if (FRMANAFORM) {
        accept();
        return;
    }
    try {
        // 1. Both lists as the catalogue holds them now.
        ds::DataSet &kullanicilar = Frm_DataModule_Firma->Tbl_Kullanicilar;
        ds::DataSet &firmalar = Frm_DataModule_Firma->Tbl_Firmalar;
        kullanicilar.close();
        kullanicilar.open();
        firmalar.close();
        firmalar.open();

        // 2. The company, by its code exactly as typed.
        const int company =
            findExact(firmalar, QStringLiteral("FIRMA_KODU"), cxComboBox1->currentText());
        if (company < 0)
            return;
        firmalar.setCurrentIndex(company);
        const QString dataYol = firmalar.fieldValue(QStringLiteral("DATA_YOL")).toString();

        // 3. Nothing to check without a user name and a password.
        const QString user = cxTextEdit1->text();
        const QString password = cxTextEdit2->text();
        if (user.isEmpty() || password.isEmpty())
            return;

        // 4. The user, by name exactly as typed.
        const int userRow = findExact(kullanicilar, QStringLiteral("KULLANICI_ADI"), user);
        if (userRow < 0) {
            Dialogs::instance().message(this, text("Yanlış Kullanıcı Adı"), text("Uyarı"),
                                        Dialogs::Icon::Error);
            cxTextEdit1->setFocus();
            return;
        }
        kullanicilar.setCurrentIndex(userRow);

        // 5. The password.
        if (kullanicilar.fieldValue(QStringLiteral("SIFRE")).toString() != password) {
            Dialogs::instance().message(this, text("Yanlış Şifre"), text("Uyarı"),
                                        Dialogs::Icon::Error);
            cxTextEdit2->setFocus();
            return;
        }

        // 6. The company database. A failure leaves its connection closed.
        Frm_DataModule->connectCompany(companyDatabasePath(m_dataFolder, dataYol), m_login);

        // 7. The main window.
        try {
            new TFRMANAFORM; // sets FRMANAFORM
            FRMANAFORM->showMainWindow();
        } catch (...) {
            discardMainWindow();
            throw;
        }

        // 8. The remembered values. The sign-in itself has succeeded by now,
        // so a settings file that cannot be written is told but does not undo
        // it: the user keeps working, only the values are not remembered.
        bool passwordKept = true;
        try {
            passwordKept = saveRememberMe(m_settingsDir, cb1->isChecked(),
                                          cxComboBox1->currentText(), user, password);
        } catch (...) {
            reportCurrentException(this);
        }
        if (!passwordKept) {
            showInfo(text("Şifre, kaydedilemeyen karakterler içerdiği için anımsanmayacak; "
                          "bir sonraki girişte yeniden yazınız."),
                     this);
        }

        // 9.
        accept();
    } catch (...) {
        reportCurrentException(this);
    }
}

void TFrm_Giris::discardMainWindow()
{
    delete FRMANAFORM; // clears FRMANAFORM
    try {
        Frm_DataModule->disconnectCompany();
    } catch (const std::exception &e) {
        qWarning("Şirket bağlantısı kapatılamadı: %s", e.what());
    }
}

void TFrm_Giris::cxButton2Click()
{
    reject();
}

void TFrm_Giris::lblWebClick()
{
    QDesktopServices::openUrl(QUrl(text(WebUrl)));
}

void TFrm_Giris::lblMailClick()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(text(MailAddress));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), text(MailSubject));
    url.setQuery(query);
    QDesktopServices::openUrl(url);
}

void TFrm_Giris::pressOk()
{
    if (cxButton1->isEnabled())
        cxButton1->click();
}

bool TFrm_Giris::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    if ((keyEvent->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int key = keyEvent->key();

    if (watched == cxComboBox1 || watched == cxComboBox1->lineEdit()) {
        if (isEnter(key)) {
            if (cxTextEdit1->isEnabled())
                cxTextEdit1->setFocus();
            else
                pressOk();
            return true;
        }
    } else if (watched == cxTextEdit1) {
        if (isEnter(key) || key == Qt::Key_Down) {
            cxTextEdit2->setFocus();
            return true;
        }
        if (key == Qt::Key_Up) {
            cxComboBox1->setFocus();
            return true;
        }
    } else if (watched == cxTextEdit2) {
        if (key == Qt::Key_Up) {
            cxTextEdit1->setFocus();
            return true;
        }
        if (isEnter(key)) {
            pressOk();
            return true;
        }
    } else if (watched == cxButton1) {
        if (isEnter(key)) {
            pressOk();
            return true;
        }
    } else if (watched == cxButton2) {
        // As on any push button that has the focus.
        if (isEnter(key)) {
            cxButton2->click();
            return true;
        }
    }
    return false;
}

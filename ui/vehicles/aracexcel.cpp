#include "aracexcel.h"

#include "data/datamodul.h"
#include "dataset/formats.h"
#include "fb/statement.h"
#include "protocol/keyboard.h"
#include "spreadsheet/xlsreader.h"
#include "widgets/dialogs.h"
#include "widgets/errorreport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

TFrm_Arac_Excel *Frm_Arac_Excel = nullptr;

namespace {

// The column settings: label, and the vehicle field each fills, in the order
// a row's fields are filled. The first eight stand in the left column.
struct Setting
{
    const char *label;
    const char *field;
};

constexpr std::array<Setting, TFrm_Arac_Excel::ColumnCount> kSettings = {{
    {"Araç Plaka Kolon No (*) :", "PLAKA"},
    {"Marka Kolon No :", "MARKA"},
    {"Model Kolon No :", "MODEL"},
    {"Model Yıl Kolon No :", "YIL"},
    {"Ruhsat Seri No Kolon No :", "RUHSAT_SERINO"},
    {"Araç Tipi Kolon No :", "ARAC_TIPI"},
    {"Araç Grubu Kolon No :", "ARAC_GRUBU"},
    {"Sigorta Kolon No :", "SIGORTA"},
    {"Kasko Kolon No :", "KASKO"},
    {"Muayene Kolon No :", "MUAYENE"},
    {"Periyodik Bakım Kolon No :", "PBAKIM"},
    {"Takograf Muayene Kolon No :", "TAKOGRAF"},
    {"Önceki Bakım KM Kolon No :", "OBAKIM_KM"},
    {"Bakım Peryodu KM Kolon No :", "BAKIM_PERYODU"},
    {"Koltuk Sigortası Kolon No :", "KOLTUK_SIGORTA"},
    {"Kurum Adı Kolon No :", "KURUM"},
    {"Birim Adı Kolon No :", "BIRIM"},
}};
constexpr int kLeftColumn = 8;
constexpr int kPlate = 0;
constexpr int kNotImported = -1;

// Imports of this many rows and more show their progress and can be stopped.
constexpr int kProgressFrom = 500;

const QString kSavepoint = QStringLiteral("ARAC_AKTARIM");

// A setting's name in messages: its label without the colon and the mark.
QString settingName(int i)
{
    QString s = QString::fromUtf8(kSettings[size_t(i)].label);
    s.remove(QStringLiteral(" (*)"));
    s.remove(QStringLiteral(" :"));
    return s;
}

// The field a setting fills, as the user knows it: "Sigorta".
QString fieldName(int i)
{
    return settingName(i).remove(QStringLiteral(" Kolon No"));
}

// "A", ..., "Z", "AA", ...: the column as the spreadsheet names it.
QString columnLetters(int column)
{
    QString s;
    for (; column > 0; column = (column - 1) / 26)
        s.prepend(QChar(u'A' + (column - 1) % 26));
    return s;
}

// The user stopped the import.
struct Stopped
{
};

// Takes the vehicle data set's filter and order off while an import runs,
// so that every vehicle is matched and the rows stay where they were
// written; puts them back when it ends, whatever way it ends.
class WholeRegister
{
public:
    explicit WholeRegister(ds::DataSet &set)
        : m_set(set), m_filter(set.filter()), m_sortField(set.sortField()),
          m_sortOrder(set.sortOrder())
    {
        if (m_filter)
            m_set.clearFilter();
        if (m_sortField >= 0)
            m_set.sortByDisplayText(-1);
    }
    ~WholeRegister()
    {
        try {
            if (m_sortField >= 0)
                m_set.sortByDisplayText(m_sortField, m_sortOrder);
            if (m_filter)
                m_set.setFilter(m_filter);
        } catch (...) {
            reportCurrentException();
        }
    }

private:
    ds::DataSet &m_set;
    ds::DataSet::Filter m_filter;
    int m_sortField;
    Qt::SortOrder m_sortOrder;
};

// One import: rows first..last of the sheet into the vehicle data set.
class Import
{
public:
    Import(ds::DataSet &vehicles, const xls::Reader &sheet,
           const std::array<int, TFrm_Arac_Excel::ColumnCount> &columns, QWidget *window)
        : m_set(vehicles), m_sheet(sheet), m_columns(columns), m_window(window)
    {
        for (int i = 0; i < TFrm_Arac_Excel::ColumnCount; ++i)
            m_fields[size_t(i)] =
                m_set.requireField(QString::fromLatin1(kSettings[size_t(i)].field));
    }

    // Throws Stopped, or the error that stopped the import; either way this
    // import's rows are undone first.
    void run(int first, int last)
    {
        WholeRegister whole(m_set);
        // A vehicle being added or changed on the vehicle tab is written
        // first: it is not this import's to undo.
        m_set.post();
        sql(QStringLiteral("SAVEPOINT ") + kSavepoint);
        try {
            matchPlates();
            std::unique_ptr<QProgressDialog> progress;
            const int total = last - first + 1;
            if (total >= kProgressFrom)
                progress = makeProgress(total);
            QElapsedTimer shown;
            shown.start();
            for (int row = first; row <= last; ++row) {
                // Shown every 50 ms, and at least every 256 rows on a fast machine.
                if (progress && (shown.elapsed() >= 50 || (row - first) % 256 == 0)) {
                    progress->setValue(row - first);
                    progress->setLabelText(
                        QStringLiteral("%1 / %2 satır aktarıldı").arg(row - first).arg(total));
                    shown.restart();
                }
                if (progress && progress->wasCanceled())
                    throw Stopped();
                importRow(row);
            }
            sql(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint + QStringLiteral(" ONLY"));
        } catch (...) {
            undo();
            throw;
        }
    }

private:
    void sql(const QString &text)
    {
        fb::Statement(*m_set.connection(), *m_set.transaction(), text).execute();
    }

    // The vehicles by plate; a plate held twice matches the first.
    void matchPlates()
    {
        const int plate = m_fields[kPlate];
        m_plates.reserve(m_set.sourceRowCount());
        for (int row = 0; row < m_set.sourceRowCount(); ++row) {
            const QString p = m_set.sourceValue(row, plate).toString();
            if (!p.isEmpty() && !m_plates.contains(p))
                m_plates.insert(p, row);
        }
    }

    std::unique_ptr<QProgressDialog> makeProgress(int total)
    {
        auto p = std::make_unique<QProgressDialog>(m_window);
        p->setObjectName(QStringLiteral("ilerleme"));
        p->setWindowTitle(QStringLiteral("Excel'den Veri Al"));
        p->setCancelButtonText(QStringLiteral("Durdur"));
        p->setRange(0, total);
        p->setMinimumDuration(0);
        p->setWindowModality(Qt::WindowModal);
        p->setAutoReset(false);
        p->setAutoClose(false);
        p->setMinimumWidth(380);
        return p;
    }

    void importRow(int row)
    {
        const QString plate = m_sheet.text(row, m_columns[kPlate]);
        const int matched = plate.isEmpty() ? -1 : m_plates.value(plate, -1);
        if (matched >= 0) {
            m_set.setCurrentIndex(matched); // the view shows every row, in held order
            m_set.edit();
        } else {
            m_set.insert();
        }
        for (int i = 0; i < TFrm_Arac_Excel::ColumnCount; ++i) {
            const int column = m_columns[size_t(i)];
            if (column == kNotImported)
                continue;
            const QString text = m_sheet.text(row, column);
            try {
                m_set.setFieldText(m_fields[size_t(i)], text);
            } catch (const ds::InputError &e) {
                throw orv::Error(QStringLiteral("Aktarım durdu: %1. satırın %2. sütunundaki (%3) "
                                                "\"%4\" değeri \"%5\" alanına yazılamadı. %6")
                                     .arg(row)
                                     .arg(column)
                                     .arg(columnLetters(column), text, fieldName(i), undone()),
                                 e.message());
            }
        }
        try {
            m_set.post();
        } catch (const std::exception &e) {
            throw orv::Error(QStringLiteral("Aktarım durdu: %1. satır (plaka \"%2\") veritabanına "
                                            "yazılamadı. %3")
                                 .arg(row)
                                 .arg(plate, undone()),
                             errorText(e));
        }
        if (matched < 0) {
            const QString written = m_set.fieldText(QStringLiteral("PLAKA"));
            if (!written.isEmpty() && !m_plates.contains(written))
                m_plates.insert(written, m_set.sourceRow(m_set.currentIndex()));
        }
    }

    static QString undone()
    {
        return QStringLiteral("Bu aktarımda yazılan araçlar geri alındı; dosyayı düzeltip "
                              "aktarımı yeniden başlatınız.");
    }

    // Back to the savepoint: the half-filled row is dropped, the rows this
    // import wrote are undone, and the data set shows the database again.
    void undo()
    {
        m_set.cancel();
        sql(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        m_set.fullRefresh();
    }

    ds::DataSet &m_set;
    const xls::Reader &m_sheet;
    const std::array<int, TFrm_Arac_Excel::ColumnCount> &m_columns;
    QWidget *m_window;
    std::array<int, TFrm_Arac_Excel::ColumnCount> m_fields{};
    QHash<QString, int> m_plates; // plate -> row held by the data set
};

// The hourglass while the import runs; the normal cursor comes back however
// it ends.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    void restore()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }
    bool m_on = true;
};

QSpinBox *spin(QWidget *parent, const QString &name, int minimum, int value)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(minimum, INT_MAX);
    s->setValue(value);
    s->setFixedWidth(70);
    return s;
}

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

TFrm_Arac_Excel::TFrm_Arac_Excel(QWidget *parent) : ModalWindow(parent, QSize(640, 420))
{
    Frm_Arac_Excel = this;
    setObjectName(QStringLiteral("Frm_Arac_Excel"));
    setWindowTitle(QStringLiteral("Excel'den Veri Al"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(6);
    auto *heading =
        boldLabel(QStringLiteral("Aktarım yapılacak alanların Excel'deki kolon numaralarını "
                                 "giriniz :"),
                  this);
    heading->setStyleSheet(QStringLiteral("color: #800000;"));
    layout->addWidget(heading);
    layout->addWidget(boldLabel(
        QStringLiteral("Not : Aktarım yapılmayacak kolonları -1 olarak değiştiriniz."), this));
    layout->addSpacing(6);

    // Two columns of settings: label, then its spin editor.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    for (int i = 0; i < ColumnCount; ++i) {
        auto *label = new QLabel(QString::fromUtf8(kSettings[size_t(i)].label), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (i == kPlate)
            label->setStyleSheet(QStringLiteral("color: red;"));
        m_columns[size_t(i)] = spin(this, QStringLiteral("cxSpinEdit%1").arg(i + 1), -1, -1);
        label->setBuddy(m_columns[size_t(i)]);
        const bool left = i < kLeftColumn;
        const int row = left ? i : i - kLeftColumn;
        grid->addWidget(label, row, left ? 0 : 3);
        grid->addWidget(m_columns[size_t(i)], row, left ? 1 : 4);
    }
    grid->setColumnStretch(2, 1); // the right column ends where "Kapat" does
    layout->addLayout(grid);
    layout->addSpacing(4);

    // The row range under its separator.
    auto *separator = new QHBoxLayout;
    separator->addWidget(boldLabel(QStringLiteral("Aktarım Yapılacak"), this));
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    separator->addWidget(line, 1);
    layout->addLayout(separator);
    auto *rows = new QHBoxLayout;
    cxSpinEdit18 = spin(this, QStringLiteral("cxSpinEdit18"), 1, 1);
    cxSpinEdit19 = spin(this, QStringLiteral("cxSpinEdit19"), 1, 1);
    auto *firstLabel = new QLabel(QStringLiteral("Başlanğıç Satır No :"), this);
    auto *lastLabel = new QLabel(QStringLiteral("Bitiş Satır No :"), this);
    firstLabel->setBuddy(cxSpinEdit18);
    lastLabel->setBuddy(cxSpinEdit19);
    rows->addWidget(firstLabel);
    rows->addWidget(cxSpinEdit18);
    rows->addSpacing(24);
    rows->addWidget(lastLabel);
    rows->addWidget(cxSpinEdit19);
    rows->addStretch();
    layout->addLayout(rows);
    layout->addStretch();

    cxButton1 = new QPushButton(QStringLiteral("Excel'den Aktar"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    QFont bold = cxButton1->font();
    bold.setBold(true);
    cxButton1->setFont(bold);
    cxButton2 = new QPushButton(QStringLiteral("Kapat"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    for (QPushButton *b : {cxButton1, cxButton2}) {
        b->setAutoDefault(false); // Enter moves on; it does not press a button
        b->setMinimumSize(120, 30);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cxButton1);
    buttons->addStretch();
    buttons->addWidget(cxButton2);
    layout->addLayout(buttons);

    connect(cxButton1, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { cxButton1Click(); }); });
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
    qApp->installEventFilter(new keyboard::EnterAsTab(this));
}

TFrm_Arac_Excel::~TFrm_Arac_Excel()
{
    if (Frm_Arac_Excel == this)
        Frm_Arac_Excel = nullptr;
}

void TFrm_Arac_Excel::open(QWidget *parent)
{
    TFrm_Arac_Excel window(parent);
    window.run();
}

bool TFrm_Arac_Excel::settingsUsable()
{
    auto refuse = [this](const QString &text) {
        Dialogs::instance().message(this, text, QString(), Dialogs::Icon::Warning);
        return false;
    };
    // Vehicles are matched by plate: without its column every row would
    // become a new vehicle without a plate.
    if (m_columns[kPlate]->value() == kNotImported)
        return refuse(QStringLiteral("\"%1\" ayarı -1: araçlar plakalarıyla eşleştirildiği için "
                                     "plakanın bulunduğu kolon numarası girilmelidir.")
                          .arg(settingName(kPlate)));
    for (int i = 0; i < ColumnCount; ++i)
        if (m_columns[size_t(i)]->value() == 0)
            return refuse(QStringLiteral("\"%1\" ayarı 0: kolon numaraları 1'den (A kolonu) "
                                         "başlar. Aktarılmayacak alanlar için -1 giriniz.")
                              .arg(settingName(i)));
    return true;
}

bool TFrm_Arac_Excel::columnsInSheet(int lastColumn)
{
    for (int i = 0; i < ColumnCount; ++i) {
        const int column = m_columns[size_t(i)]->value();
        if (column > lastColumn) {
            Dialogs::instance().message(
                this,
                QStringLiteral("\"%1\" ayarı %2 (%3 kolonu), ama dosyanın ilk sayfasında son dolu "
                               "kolon %4 (%5). Ayarı düzeltip yeniden deneyiniz.")
                    .arg(settingName(i))
                    .arg(column)
                    .arg(columnLetters(column))
                    .arg(lastColumn)
                    .arg(lastColumn > 0 ? columnLetters(lastColumn) : QStringLiteral("yok")),
                QString(), Dialogs::Icon::Warning);
            return false;
        }
    }
    return true;
}

void TFrm_Arac_Excel::cxButton1Click()
{
    Dialogs &dialogs = Dialogs::instance();
    if (cxSpinEdit18->value() <= 0) {
        dialogs.message(this, QStringLiteral("Aktarım Yapılacak Kayıt Sayısını Seçiniz !"),
                        QString(), Dialogs::Icon::Warning);
        return;
    }
    if (!settingsUsable())
        return;
    const QString path = dialogs.openFileName(
        this, QString(),
        QStringLiteral("Excel ve LibreOffice dosyaları (*.xls *.xlsx *.ods);;*.xls (*.xls)"));
    if (path.isEmpty())
        return;
    xls::Reader sheet;
    if (!sheet.open(path))
        throw orv::Error(sheet.errorString());
    if (!columnsInSheet(sheet.columnCount()))
        return;

    WaitCursor cursor;
    std::array<int, ColumnCount> columns{};
    for (int i = 0; i < ColumnCount; ++i)
        columns[size_t(i)] = m_columns[size_t(i)]->value();
    // Rows past the sheet's last row that holds anything are empty: they
    // would only add empty vehicles.
    const int first = cxSpinEdit18->value();
    const int last = std::min(cxSpinEdit19->value(), sheet.rowCount());
    ds::DataSet &vehicles = Frm_DataModule->Tbl_Arac;
    if (!vehicles.isOpen())
        vehicles.open();
    try {
        Import(vehicles, sheet, columns, this).run(first, last);
    } catch (const Stopped &) {
        cursor.restore();
        showInfo(QStringLiteral("Aktarım durduruldu. Bu aktarımda yazılan araçlar geri alındı."),
                 this);
        return;
    }
    vehicles.post();
    vehicles.transaction()->commitRetaining();
    vehicles.fullRefresh();
    cursor.restore();
    showInfo(QStringLiteral("Aktarım İşlemi Tamamlandı."), this);
    accept();
}

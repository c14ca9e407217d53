/*
 * Builds the about dialog: a frameless, fixed-size box whose own paintEvent draws a grey border
 * and a white inside, with a painted gradient banner at the top, a read-only two-column table of
 * product and contact rows, and a "Kapat" button that accepts. open() creates the dialog on the
 * stack, centres it over the parent's frame and runs it modally, so it is destroyed as soon as
 * exec returns. FRMHAKKINDA points to the dialog only while it exists.
 */
#include "hakkinda.h"

#include "widgets/maker.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFRMHAKKINDA *FRMHAKKINDA = nullptr;

namespace {

// kFrame is both the layout margin and the width of the painted grey border, so the content starts
// exactly inside the border.
constexpr int kFrame = 6;
constexpr int kBannerHeight = 113;

// The banner across the top: the program's name on a blue band.
class Banner : public QWidget
{
public:
    explicit Banner(QWidget *parent) : QWidget(parent) { setFixedHeight(kBannerHeight); }

protected:
    // In the 113-pixel banner the title's rectangle spans y 14 to 63 and the subtitle's spans y 58
    // to 99, so the two lines sit one above the other.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
        g.setColorAt(1, QColor(0x3f, 0x86, 0xc8));
        p.fillRect(rect(), g);
        p.setPen(Qt::white);
        QFont title = font();
        title.setPointSize(15);
        title.setBold(true);
        p.setFont(title);
        p.drawText(rect().adjusted(16, 14, -16, -50), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("ORV Personel Araç Takip"));
        QFont sub = font();
        sub.setPointSize(9);
        p.setFont(sub);
        p.drawText(rect().adjusted(16, 58, -16, -14), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Personel, zimmet, eğitim ve araç takibi"));
    }
};

} // namespace

// With no window-manager frame there is no caption bar to drag or close; "Kapat" or Escape closes
// the dialog.
TFRMHAKKINDA::TFRMHAKKINDA(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    FRMHAKKINDA = this;
    setObjectName(QStringLiteral("FRMHAKKINDA"));
    setWindowTitle(QStringLiteral("Hakkında"));
    // The banner (113) and the margins (6 + 6) leave 314 - 125 = 189 pixels for the table and the
    // button row.
    setFixedSize(369, 314);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kFrame, kFrame, kFrame, kFrame);
    layout->setSpacing(0);
    layout->addWidget(new Banner(this));

    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("Ürün Adı"), QStringLiteral(": ORV Personel Araç Takip Programı")},
        {QStringLiteral("Ürün Sürümü"), QStringLiteral(": 5.0.1")},
        {QStringLiteral("E-Mail"), QStringLiteral(": ") + QString::fromUtf8(maker::MailAddress)},
        {QStringLiteral("Web Adresi"), QStringLiteral(": ") + QString::fromUtf8(maker::WebAddress)},
        {QStringLiteral("Gsm No"), QStringLiteral(": ") + QString::fromUtf8(maker::Mobile)},
        {QStringLiteral("Telefon"), QStringLiteral(": ") + QString::fromUtf8(maker::Phone)},
    };
    // The table is display only: it has no headers, grid lines, selection, focus or editing.
    // Column 0 is 100 pixels wide and the last column stretches over the rest.
    auto *list = new QTableWidget(int(rows.size()), 2, this);
    list->setObjectName(QStringLiteral("cxVerticalGrid1"));
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    list->setShowGrid(false);
    list->setFrameShape(QFrame::NoFrame);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setColumnWidth(0, 100);
    list->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < rows.size(); ++r) {
        auto *label = new QTableWidgetItem(rows[r].first);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        list->setItem(r, 0, label);
        list->setItem(r, 1, new QTableWidgetItem(rows[r].second));
        // Six rows of 22 pixels take 132 of the table's space.
        list->setRowHeight(r, 22);
    }
    layout->addWidget(list, 1);

    auto *close = new QPushButton(QStringLiteral("Kapat"), this);
    close->setObjectName(QStringLiteral("cxButton1"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 4, 8, 8);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    setStyleSheet(QStringLiteral("TFRMHAKKINDA { background: white; }"));
}

TFRMHAKKINDA::~TFRMHAKKINDA()
{
    // The global is cleared only while it still points here, so destroying an older dialog does
    // not clear a newer one's pointer.
    if (FRMHAKKINDA == this)
        FRMHAKKINDA = nullptr;
}

void TFRMHAKKINDA::open(QWidget *parent)
{
    // The dialog lives on the stack and is destroyed when open() returns.
    TFRMHAKKINDA window(parent);
    if (parent) {
        const QRect outer = parent->frameGeometry();
        // Puts the dialog's centre, about half its fixed size in local coordinates, on the centre
        // of the parent's frame.
        window.move(outer.center() - window.rect().center());
    }
    window.exec(); // Escape closes it too
}

// The whole area is painted grey and then the inside is painted white, which leaves a kFrame-wide
// border in place of a window frame.
void TFRMHAKKINDA::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x9a, 0x9a, 0x9a)); // the grey frame
    p.fillRect(rect().adjusted(kFrame, kFrame, -kFrame, -kFrame), Qt::white);
}

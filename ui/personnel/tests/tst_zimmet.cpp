// The per-person windows over a real embedded company database, driven
// through the register's buttons and the windows' own controls: opening and
// its guards, the window's make, the four commands and Escape, the grid's
// in-place editing, the shared company transaction, and the detail rows
// following the register's person.

#include "data/testing/tempcompany.h"
#include "fb/statement.h"
#include "ui/personnel/personeltab.h"
#include "ui/personnel/zimmet.h"
#include "widgets/datagrid.h"
#include "widgets/testing/scripteddialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using Kind = TFrm_Zimmet::Kind;
using Icon = Dialogs::Icon;
using Answer = Dialogs::Answer;

namespace {

// Two people; the first has two hand-outs of each kind (listed by ID, not by
// date or by the order they were stored) and two trainings, the second one of each.
const char *rows = R"(
    insert into personel (id, adi_soyadi) values (1, 'AYŞE GÜNEŞ');
    insert into personel (id, adi_soyadi) values (2, 'ŞÜKRÜ ÇELİK');
    set generator gen_personel_id to 2;
    insert into demirbas_zimmet (id, personel_id, malzeme, miktar, verilis_tarihi)
        values (12, 1, 'LAPTOP', '1', '2024-01-10');
    insert into demirbas_zimmet (id, personel_id, malzeme, miktar, verilis_tarihi)
        values (11, 1, 'TELEFON', '2', '2025-03-01');
    insert into demirbas_zimmet (id, personel_id, malzeme) values (13, 2, 'MASA');
    set generator gen_demirbas_zimmet_id to 13;
    insert into kkd_zimmet (id, personel_id, malzeme, miktar) values (22, 1, 'BARET', '1');
    insert into kkd_zimmet (id, personel_id, malzeme, miktar) values (21, 1, 'ELDİVEN', '4');
    insert into kkd_zimmet (id, personel_id, malzeme) values (23, 2, 'YELEK');
    set generator gen_kkd_zimmet_id to 23;
    insert into isg (id, personel_id, egitim_turu, aldigi_tarih, bitis_tarihi)
        values (32, 1, 'YANGIN', '2024-05-02', '2026-05-02');
    insert into isg (id, personel_id, egitim_turu, aldigi_tarih, bitis_tarihi)
        values (31, 1, 'İLK YARDIM', '2023-01-01', '2025-01-01');
    insert into isg (id, personel_id, egitim_turu) values (33, 2, 'YÜKSEKTE ÇALIŞMA');
    set generator gen_isg_id to 33;
)";

struct KindInfo
{
    const char *button; // on the register tab
    const char *window;
    const char *table;
    const char *textField; // the first column
    const char *dateField; // set by "Satır Ekle"
    int firstPersonRows;
};

KindInfo info(Kind k)
{
    switch (k) {
    case Kind::Demirbas:
        return {"cxButton6", "Frm_Demirbas", "DEMIRBAS_ZIMMET", "MALZEME", "VERILIS_TARIHI", 2};
    case Kind::Kkd:
        return {"cxButton7", "Frm_Kkd", "KKD_ZIMMET", "MALZEME", "VERILIS_TARIHI", 2};
    case Kind::Isg:
        break;
    }
    return {"cxButton8", "Frm_isg", "ISG", "EGITIM_TURU", "ALDIGI_TARIH", 2};
}

void addKindRows()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("Demirbaş") << Kind::Demirbas;
    QTest::newRow("KKD") << Kind::Kkd;
    QTest::newRow("İSG") << Kind::Isg;
}

// Key by key (keyClicks cannot send Turkish letters).
void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

QLineEdit *focusedEditor()
{
    return qobject_cast<QLineEdit *>(QApplication::focusWidget());
}

// The register tab over a company database, in a main window of its own.
struct Register
{
    data::testing::TempCompany company;
    TFrm_DataModule &module = company.module;
    QWidget main;
    TPersonelTab *tab = nullptr;
    ScriptedDialogs dialogs;

    explicit Register(const QString &script = QString::fromUtf8(rows)) : company(script)
    {
        for (ds::DataSet *d : {&module.Tbl_Personel, &module.Tbl_Arac})
            d->open();
        main.setGeometry(40, 40, 1100, 700);
        tab = new TPersonelTab(&main);
        tab->setGeometry(0, 0, 1100, 700);
        tab->focusedRecordChanged(); // as the main window does on show
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
    }

    // What the company transaction sees (posted, committed or not).
    QVariant pending(const QString &sql)
    {
        fb::Statement s(module.Database, module.pFIBTransaction1, sql);
        s.open();
        return s.fetch() ? s.value(0) : QVariant();
    }
    QVariant committed(const QString &sql) { return company.committed(sql); }
    QStringList messages() const
    {
        QStringList out;
        for (const auto &c : dialogs.calls)
            out << c.text;
        return out;
    }

    // Presses a register button; while its window is open, drive runs on it
    // (the window must be closed by drive, or is closed by Escape after it).
    // Returns the window's object name, empty when none opened.
    QString openThrough(const char *button, const std::function<void(TFrm_Zimmet &)> &drive)
    {
        QString opened;
        QObject context; // a timer left over when no window opens dies with it
        QTimer::singleShot(0, &context, [&] {
            auto *w = qobject_cast<TFrm_Zimmet *>(QApplication::activeModalWidget());
            if (!w)
                return;
            opened = w->objectName();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            drive(*w);
            if (QApplication::activeModalWidget() == w)
                QTest::keyClick(w, Qt::Key_Escape);
        });
        tab->findChild<QPushButton *>(button)->click();
        return opened;
    }
};

// A window opened without the register's button, shown but not modal, for
// tests that drive the steps one by one.
struct OpenWindow
{
    std::unique_ptr<TFrm_Zimmet> w;
    OpenWindow(Register &r, Kind kind)
    {
        w = std::make_unique<TFrm_Zimmet>(kind, &r.main);
        w->reopen();
        w->show();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    TFrm_Zimmet *operator->() const { return w.get(); }
    ds::DataSet &set() const { return w->dataSet(); }
    QTableView *view() const { return w->cxGrid1->view(); }
};

} // namespace

class TestZimmet : public QObject
{
    Q_OBJECT

private slots:
    void openingIsRefused_data();
    void openingIsRefused();
    void openedWindowShowsThePersonsRows_data();
    void openedWindowShowsThePersonsRows();
    void addRowWritesAtOnceAndOpensTheFirstCell_data();
    void addRowWritesAtOnceAndOpensTheFirstCell();
    void addPressedTwiceKeepsTheFirstRow();
    void vazgecUndoesTheWindowsWrites_data();
    void vazgecUndoesTheWindowsWrites();
    void deleteRowAsksAndWritesAtOnce_data();
    void deleteRowAsksAndWritesAtOnce();
    void sharedTransaction_data();
    void sharedTransaction();
    void escapeLeavesWritesPendingAndTheMasterMoveDropsTheTypedEdit();
    void deleteKeyEmptiesOnlyTrainingDates_data();
    void deleteKeyEmptiesOnlyTrainingDates();
    void dateCellCalendarAndBadDate();
};

// ---------------------------------------------------------------------------
// Opening

void TestZimmet::openingIsRefused_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("adding"); // else: an empty register
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Icon>("icon");

    const QString none = QStringLiteral("Kayıt bulunamadı !");
    const QString adding = QStringLiteral(
        "Eklenmekte olan personel henüz kaydedilmedi. Zimmet ve eğitim bilgilerini girebilmek "
        "için önce personeli \"Kaydet\" ile kaydediniz ya da eklemekten vazgeçiniz.");
    const QString title = QStringLiteral("ORV Personel Araç Takip 5.0.1");
    for (Kind k : {Kind::Demirbas, Kind::Kkd, Kind::Isg}) {
        const QByteArray b = info(k).button;
        QTest::newRow(b + " empty register") << k << false << none << title << Icon::None;
        QTest::newRow(b + " adding a person")
            << k << true << adding << QStringLiteral("Bilgi") << Icon::Information;
    }
}

void TestZimmet::openingIsRefused()
{
    QFETCH(Kind, kind);
    QFETCH(bool, adding);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(Icon, icon);

    Register r(adding ? QString::fromUtf8(rows) : QString());
    if (adding)
        r.tab->cxButton1->click(); // "Yeni Personel Ekle"
    const QString opened = r.openThrough(info(kind).button, [](TFrm_Zimmet &) {});
    QCOMPARE(opened, QString());
    QCOMPARE(r.messages(), QStringList{text});
    QCOMPARE(r.dialogs.calls[0].caption, caption);
    QCOMPARE(r.dialogs.calls[0].icon, icon);
    // Nothing was written for the person being added.
    QCOMPARE(r.pending(QStringLiteral("select count(*) from %1").arg(info(kind).table)).toInt(),
             adding ? 3 : 0);
}

void TestZimmet::openedWindowShowsThePersonsRows_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("firstPerson"); // the first column's texts
    QTest::addColumn<QStringList>("secondPerson");

    const QStringList zimmet = {"Malzeme Cinsi ", "Seri No", "Miktar", "Veriliş Tarihi"};
    QTest::newRow("Demirbaş") << Kind::Demirbas << "Demirbaş Zimmet" << QSize(504, 517) << zimmet
                              << QStringList{"TELEFON", "LAPTOP"} << QStringList{"MASA"};
    QTest::newRow("KKD") << Kind::Kkd << "KKD Zimmeti" << QSize(566, 517) << zimmet
                         << QStringList{"ELDİVEN", "BARET"} << QStringList{"YELEK"};
    QTest::newRow("İSG") << Kind::Isg << "İSG Eğitimleri" << QSize(507, 517)
                         << QStringList{"Eğitim Türü", "Aldığı Tarih", "Bitiş Tarihi"}
                         << QStringList{"İLK YARDIM", "YANGIN"} << QStringList{"YÜKSEKTE ÇALIŞMA"};
}

void TestZimmet::openedWindowShowsThePersonsRows()
{
    QFETCH(Kind, kind);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, firstPerson);
    QFETCH(QStringList, secondPerson);

    Register r;
    auto texts = [](TFrm_Zimmet &w) {
        QStringList out;
        const int f = w.dataSet().fieldIndex(w.cxGrid1->column(0).field);
        for (int row = 0; row < w.dataSet().recordCount(); ++row)
            out << w.dataSet().displayText(row, f);
        return out;
    };
    const QString name = info(kind).window;
    QString opened = r.openThrough(info(kind).button, [&](TFrm_Zimmet &w) {
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(w.size(), size);
        QVERIFY(w.isModal());
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(w.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
        QVERIFY((w.frameGeometry().center() - r.main.frameGeometry().center()).manhattanLength() <=
                4);
        QStringList captions;
        for (int c = 0; c < w.cxGrid1->columnCount(); ++c) {
            captions << w.cxGrid1->column(c).caption;
            // The header's value filter only on "Miktar".
            QCOMPARE(w.cxGrid1->isHeaderFilterEnabled(c), captions.last() == "Miktar");
        }
        QCOMPARE(captions, columns);
        QVERIFY(!w.cxGrid1->isFilterRowVisible());
        QCOMPARE(texts(w), firstPerson); // by ID, not by date or storing order
        QCOMPARE(w.cxGrid1->footerText(0), QString(" 2"));
    });
    QCOMPARE(opened, name);
    QVERIFY(!Frm_Demirbas && !Frm_Kkd && !Frm_isg); // destroyed on close

    // Another person: only that person's rows.
    r.tab->cxGrid1->view()->setFocus();
    QTest::keyClick(r.tab->cxGrid1->view(), Qt::Key_Down);
    QCOMPARE(r.module.Tbl_Personel.currentIndex(), 1);
    opened = r.openThrough(info(kind).button, [&](TFrm_Zimmet &w) {
        QCOMPARE(texts(w), secondPerson);
        QCOMPARE(w.cxGrid1->footerText(0), QString(" 1"));
    });
    QCOMPARE(opened, name);
    QVERIFY(r.dialogs.calls.isEmpty());
}

// ---------------------------------------------------------------------------
// The commands

void TestZimmet::addRowWritesAtOnceAndOpensTheFirstCell_data()
{
    addKindRows();
}

void TestZimmet::addRowWritesAtOnceAndOpensTheFirstCell()
{
    QFETCH(Kind, kind);
    const KindInfo k = info(kind);
    Register r;
    OpenWindow w(r, kind);
    w->cxButton2->click(); // "Satır Ekle"

    // Written with the person and today's date, not committed; open for typing.
    const QString select =
        QStringLiteral("select personel_id, %1 from %2 where id = %3").arg(k.dateField, k.table);
    const qlonglong id = w.set().keyValue().toLongLong();
    QCOMPARE(r.pending(select.arg(id)).toInt(), 1);
    QCOMPARE(
        r.pending(
            QStringLiteral("select %1 from %2 where id = %3").arg(k.dateField, k.table).arg(id)),
        QVariant(QDate::currentDate()));
    QVERIFY(r.committed(select.arg(id)).isNull());
    QCOMPARE(w.set().state(), ds::DataSet::State::Edit);
    QCOMPARE(w.set().currentIndex(), k.firstPersonRows); // listed last
    QCOMPARE(w->cxGrid1->footerText(0), QString(" 3"));
    QLineEdit *editor = focusedEditor();
    QVERIFY(editor);
    QCOMPARE(w.view()->currentIndex().column(), 0);

    // Enter moves on to the next cell, and at a row's end to the next row's first.
    typeText(editor, QStringLiteral("GÖZLÜK"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(w.view()->currentIndex().column(), 1);
    QVERIFY(focusedEditor() && focusedEditor() != editor);
    QCOMPARE(w.set().fieldText(k.textField), QString("GÖZLÜK"));

    w->cxButton1->click(); // "Kaydet": posts, commits, closes; no message
    QVERIFY(!w->isVisible());
    QVERIFY(r.dialogs.calls.isEmpty());
    QCOMPARE(
        r.committed(
             QStringLiteral("select %1 from %2 where id = %3").arg(k.textField, k.table).arg(id))
            .toString(),
        QString("GÖZLÜK"));
    if (kind == Kind::Isg)
        QVERIFY(r.committed(QStringLiteral("select bitis_tarihi from isg where id = %1").arg(id))
                    .isNull());
}

void TestZimmet::addPressedTwiceKeepsTheFirstRow()
{
    Register r;
    OpenWindow w(r, Kind::Demirbas);
    w->cxButton2->click();
    const qlonglong first = w.set().keyValue().toLongLong();
    typeText(focusedEditor(), QStringLiteral("KASK"));
    w->cxButton2->click(); // what was typed is posted as the second row begins
    QVERIFY(w.set().keyValue().toLongLong() > first);
    QCOMPARE(
        r.pending(QStringLiteral("select malzeme from demirbas_zimmet where id = %1").arg(first))
            .toString(),
        QString("KASK"));
    QCOMPARE(r.pending("select count(*) from demirbas_zimmet where personel_id = 1").toInt(), 4);
}

void TestZimmet::vazgecUndoesTheWindowsWrites_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("deleting"); // else adding
    QTest::newRow("added row") << Kind::Kkd << false;
    QTest::newRow("deleted row") << Kind::Isg << true;
}

void TestZimmet::vazgecUndoesTheWindowsWrites()
{
    QFETCH(Kind, kind);
    QFETCH(bool, deleting);
    const KindInfo k = info(kind);
    Register r;
    const QString count = QStringLiteral("select count(*) from %1").arg(k.table);
    const QString generator =
        QStringLiteral("select gen_id(gen_%1_id, 0) from rdb$database").arg(k.table);
    const int before = r.pending(count).toInt();
    const qlonglong drawnBefore = r.pending(generator).toLongLong();
    OpenWindow w(r, kind);
    if (deleting) {
        r.dialogs.answers << Answer::Yes;
        w->cxButton3->click();
        QCOMPARE(r.pending(count).toInt(), before - 1);
    } else {
        w->cxButton2->click();
        QCOMPARE(r.pending(count).toInt(), before + 1);
    }
    w->cxButton5->click(); // "Vazgeç": cancels, rolls back, closes; no message
    QVERIFY(!w->isVisible());
    QCOMPARE(r.pending(count).toInt(), before);
    QCOMPARE(w.set().recordCount(), k.firstPersonRows);
    // The key drawn for an added row is not given out again.
    QCOMPARE(r.pending(generator).toLongLong(), drawnBefore + (deleting ? 0 : 1));
    QCOMPARE(r.dialogs.callsOf(ScriptedDialogs::Kind::Message).size(), 0);
}

void TestZimmet::deleteRowAsksAndWritesAtOnce_data()
{
    QTest::addColumn<int>("person");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("no rows") << 3 << Answer::No << 0;
    QTest::newRow("No") << 1 << Answer::No << 2;
    QTest::newRow("Yes") << 1 << Answer::Yes << 1;
}

void TestZimmet::deleteRowAsksAndWritesAtOnce()
{
    QFETCH(int, person);
    QFETCH(Answer, answer);
    QFETCH(int, rowsLeft);
    Register r(QString::fromUtf8(rows) +
               "insert into personel (id, adi_soyadi) values (3, 'IŞIL ÖZ');");
    r.module.Tbl_Personel.locate("ID", person);
    OpenWindow w(r, Kind::Demirbas);
    r.dialogs.answers << answer;
    w->cxButton3->click(); // "Satır Sil"

    QCOMPARE(r.dialogs.calls.size(), 1);
    const auto &call = r.dialogs.calls[0];
    if (person == 3) {
        QCOMPARE(call.kind, ScriptedDialogs::Kind::Message);
        QCOMPARE(call.text, QString("Kayıt bulunamadı !"));
        QCOMPARE(call.caption, QString("Bilgi"));
        QCOMPARE(call.icon, Icon::Information);
    } else {
        QCOMPARE(call.kind, ScriptedDialogs::Kind::Question);
        QCOMPARE(call.text, QString("Kaydı silmek istiyor musunuz ?"));
        QCOMPARE(call.caption, QString("Bilgi"));
        QCOMPARE(call.icon, Icon::Warning);
    }
    const QString count =
        QStringLiteral("select count(*) from demirbas_zimmet where personel_id = %1").arg(person);
    QCOMPARE(w.set().recordCount(), rowsLeft);
    QCOMPARE(r.pending(count).toInt(), rowsLeft);
    QVERIFY(w->isVisible());
    // Escape: the deletion stays pending, until a commit elsewhere makes it permanent.
    QTest::keyClick(w.view(), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QCOMPARE(r.committed(count).toInt(), person == 1 ? 2 : 0);
    r.tab->cxButton2->click(); // the register's "Düzenle", then "Kaydet"
    r.tab->cxButton4->click();
    QCOMPARE(r.committed(count).toInt(), rowsLeft);
}

// ---------------------------------------------------------------------------
// The shared transaction

void TestZimmet::sharedTransaction_data()
{
    QTest::addColumn<bool>("save"); // "Kaydet", else "Vazgeç"
    QTest::newRow("Kaydet commits it") << true;
    QTest::newRow("Vazgeç undoes it") << false;
}

void TestZimmet::sharedTransaction()
{
    QFETCH(bool, save);
    Register r;
    // Another tab's row, posted and not committed.
    ds::DataSet &arac = r.module.Tbl_Arac;
    arac.insert();
    arac.setFieldText("PLAKA", "34 ABC 12");
    arac.post();
    QCOMPARE(r.committed("select count(*) from arac").toInt(), 0);

    const QString opened = r.openThrough(
        "cxButton6", [&](TFrm_Zimmet &w) { (save ? w.cxButton1 : w.cxButton5)->click(); });
    QCOMPARE(opened, QString("Frm_Demirbas"));
    QCOMPARE(r.committed("select count(*) from arac").toInt(), save ? 1 : 0);
    QCOMPARE(r.pending("select count(*) from arac").toInt(), save ? 1 : 0);
    QCOMPARE(arac.recordCount(), save ? 1 : 0); // the undone row is no longer shown
}

// ---------------------------------------------------------------------------
// Escape and the master's moves

void TestZimmet::escapeLeavesWritesPendingAndTheMasterMoveDropsTheTypedEdit()
{
    Register r;
    ds::DataSet &detail = r.module.Tbl_Demirbas;
    qlonglong added = 0;
    r.openThrough("cxButton6", [&](TFrm_Zimmet &w) {
        w.cxButton2->click();
        added = w.dataSet().keyValue().toLongLong();
        // Typed into the record, not posted.
        w.dataSet().setFieldText("SERI_NO", "SN-1");
        QTest::keyClick(w.cxGrid1->view(), Qt::Key_Escape);
    });
    const QString seri =
        QStringLiteral("select seri_no, personel_id from demirbas_zimmet where id = %1").arg(added);
    // The added row stays written (not committed), the typed edit stays pending.
    QCOMPARE(r.pending("select count(*) from demirbas_zimmet").toInt(), 4);
    QVERIFY(r.committed(seri).isNull());
    QCOMPARE(detail.state(), ds::DataSet::State::Edit);

    // Another person is clicked: the detail follows without posting the edit.
    r.tab->cxGrid1->view()->setFocus();
    QTest::keyClick(r.tab->cxGrid1->view(), Qt::Key_Down);
    QVERIFY2(r.dialogs.calls.isEmpty(), qPrintable(r.messages().join('|')));
    QCOMPARE(detail.state(), ds::DataSet::State::Browse);
    QCOMPARE(detail.recordCount(), 1);
    QVERIFY(r.pending(seri).isNull());

    // The register's next commit makes the added row permanent, edit-free.
    r.tab->cxButton2->click();
    r.tab->cxButton4->click();
    QCOMPARE(
        r.committed(
             QStringLiteral("select personel_id from demirbas_zimmet where id = %1").arg(added))
            .toInt(),
        1);
    QVERIFY(r.committed(seri).isNull());
}

// ---------------------------------------------------------------------------
// The grid's date cells

void TestZimmet::deleteKeyEmptiesOnlyTrainingDates_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("İSG Aldığı Tarih") << Kind::Isg << 1 << QVariant();
    QTest::newRow("İSG Bitiş Tarihi") << Kind::Isg << 2 << QVariant();
    QTest::newRow("Demirbaş Veriliş Tarihi") << Kind::Demirbas << 3 << QVariant(QDate(2025, 3, 1));
}

void TestZimmet::deleteKeyEmptiesOnlyTrainingDates()
{
    QFETCH(Kind, kind);
    QFETCH(int, column);
    QFETCH(QVariant, stored);
    Register r;
    OpenWindow w(r, kind);
    w->cxGrid1->focusCell(0, column);
    QLineEdit *editor = focusedEditor();
    QVERIFY(editor);
    editor->setCursorPosition(0);
    QTest::keyClick(editor, Qt::Key_Delete);
    const QString field = w->cxGrid1->column(column).field;
    QCOMPARE(w.set().fieldValue(field), stored);
    // Emptied whole, or one character gone.
    QCOMPARE(editor->text().contains(QRegularExpression("[0-9]")), !stored.isNull());
}

void TestZimmet::dateCellCalendarAndBadDate()
{
    Register r;
    OpenWindow w(r, Kind::Isg);
    w->cxGrid1->focusCell(0, 2); // "Bitiş Tarihi" of the first training
    QLineEdit *editor = focusedEditor();
    QVERIFY(editor);

    // F4 opens the calendar; the day picked is written into the record.
    QTest::keyClick(editor, Qt::Key_F4);
    auto *calendar = editor->findChild<QCalendarWidget *>();
    QVERIFY(calendar && calendar->isVisible());
    emit calendar->activated(QDate(2027, 6, 30));
    QVERIFY(!calendar->isVisible());
    QCOMPARE(editor->text(), QString("30.06.2027"));
    QCOMPARE(w.set().fieldValue("BITIS_TARIHI"), QVariant(QDate(2027, 6, 30)));

    // A day that does not exist: said once, and the cell keeps it for correcting.
    editor->selectAll();
    QTest::keyClicks(editor, "31022027");
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(r.messages(),
             QStringList{"\"31.02.2027\" geçerli bir tarih değil. Tarihi gg.aa.yyyy biçiminde "
                         "yazınız."});
    QCOMPARE(focusedEditor(), editor);
    QCOMPARE(editor->text(), QString("31.02.2027"));
    QCOMPARE(w.view()->currentIndex(), w.view()->model()->index(0, 2));
    w->cxButton1->click(); // "Kaydet" stops: the text does not convert
    QVERIFY(w->isVisible());
    QCOMPARE(r.messages().size(), 2);
    QCOMPARE(r.committed("select bitis_tarihi from isg where id = 31"),
             QVariant(QDate(2025, 1, 1)));
}

QTEST_MAIN(TestZimmet)
#include "tst_zimmet.moc"

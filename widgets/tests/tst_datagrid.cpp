// The data grid over a real embedded database: filter row and header value
// filter, footer, sorting by displayed text, focused row and current record,
// in-place date editing, the layout file and the export hand-over.

#include "widgets/datagrid.h"

#include "dataset/dataset.h"
#include "dataset/formats.h"
#include "fb/statement.h"
#include "fb/testing/tempdatabase.h"
#include "settings/inifile.h"
#include "widgets/testing/scripteddialogs.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <memory>

using Kind = ScriptedDialogs::Kind;

namespace {

// Column indexes in the order testColumns returns its list. The tests use them as indexes into the
// grid, the view's model and the visual-order lists, so the enum and the list must keep the same
// order.
enum Col { Id, Name, City, Born, Km };

// Id, Name and Km refuse the focus, and only Born is editable. Name's footer counts rows and Km's
// footer sums them, with digits grouped, so 250000 shows as "250.000" in both the filter and the
// footer expectations. Tests that need another setup copy this list, change one field and call
// setColumns again.
QList<GridColumn> testColumns()
{
    GridColumn id{QStringLiteral("colId"), QStringLiteral("ID"), QString(), 70, false};
    id.focusable = false;
    GridColumn name{QStringLiteral("colName"), QStringLiteral("NAME"),
                    QString::fromUtf8("Adı Soyadı"), 150};
    name.focusable = false;
    name.footer = GridColumn::Summary::Count;
    GridColumn city{QStringLiteral("colCity"), QStringLiteral("CITY"), QStringLiteral("Şehir"),
                    100};
    GridColumn born{QStringLiteral("colBorn"), QStringLiteral("BORN"),
                    QString::fromUtf8("Doğum Tarihi"), 90};
    born.editable = true;
    GridColumn km{QStringLiteral("colKm"), QStringLiteral("KM"), QStringLiteral("KM"), 80};
    km.alignment = Qt::AlignRight | Qt::AlignVCenter;
    km.focusable = false;
    km.footer = GridColumn::Summary::Sum;
    km.grouped = true;
    return {id, name, city, born, km};
}

// Five people, Turkish letters in both cases, two born on the same day, one
// without a birth date and one without km.
struct Fixture
{
    // Members are destroyed in reverse order: the grid first, then the data set, the transaction
    // and the connection, and the temporary database last. This keeps each object alive for as
    // long as the objects built on it exist.
    fb::testing::TempDatabase db;
    fb::Connection connection;
    std::unique_ptr<fb::Transaction> transaction;
    std::unique_ptr<ds::DataSet> people;
    std::unique_ptr<DataGrid> grid;

    Fixture()
    {
        connection.open(db.options());
        // The km check (null or >= 0) is what refusedPostKeepsRecordFocusAndFilter relies on. The
        // generator is set to the highest id inserted, and the data set names it in makeDataSet.
        connection.executeScript(QString::fromUtf8(R"(
            create generator gen_p_id;
            create table p (id integer not null primary key, name varchar(30), city varchar(30),
                            born date, km integer check (km is null or km >= 0));
            insert into p values (1, 'ŞÜKRÜ ÇELİK', 'İSTANBUL', '2001-02-01', 1500);
            insert into p values (2, 'ayşe güneş', 'izmir', '1999-01-02', 250000);
            insert into p values (3, 'IŞIK ÖZTÜRK', 'Iğdır', null, 30);
            insert into p values (4, 'ismail ışık', 'istanbul', '1980-06-15', null);
            insert into p values (5, 'Ömer İnce', 'ANKARA', '2001-02-01', 1000);
            set generator gen_p_id to 5;
        )"));
        // One transaction lasts as long as the fixture. stored() reads through it too, so rows
        // that are posted but not committed can be checked.
        transaction = std::make_unique<fb::Transaction>(&connection);
        people = makeDataSet();
        people->open();
        grid = std::make_unique<DataGrid>(people.get());
        grid->setColumns(testColumns());
        // The 700 by 300 size gives the columns room, and columnsFillWidthAndMaskedTexts starts
        // from this width.
        grid->resize(700, 300);
    }

    // Update, delete and refresh address a row by its key as read, through :old_id.
    // layoutRoundTrip calls this again to get a second, unopened data set on the same connection
    // and transaction.
    std::unique_ptr<ds::DataSet> makeDataSet()
    {
        auto s = std::make_unique<ds::DataSet>(&connection, transaction.get());
        s->setSelectSql("select * from p order by id");
        s->setInsertSql("insert into p values (:id, :name, :city, :born, :km)");
        s->setUpdateSql("update p set name = :name, city = :city, born = :born, km = :km "
                        "where id = :old_id");
        s->setDeleteSql("delete from p where id = :old_id");
        s->setRefreshSql("select * from p where p.id = :old_id");
        s->setGenerator("GEN_P_ID");
        return s;
    }

    // Lists the ID of each record in the data set's current order. The tests read the grid's
    // filter and sort from this list; filtering the city by "istanbul", for example, gives {1, 4}.
    static QList<int> ids(const ds::DataSet &s)
    {
        QList<int> out;
        const int f = s.fieldIndex("ID");
        for (int r = 0; r < s.recordCount(); ++r)
            out.append(s.value(r, f).toInt());
        return out;
    }
    QList<int> ids() const { return ids(*people); }

    // What the data set's transaction sees: posted counts, committed or not.
    QVariant stored(const QString &sql)
    {
        fb::Statement s(connection, *transaction, sql);
        s.open();
        // When the query returns no row, the result is a null QVariant.
        return s.fetch() ? s.value(0) : QVariant();
    }

    // Clicks and key presses need a shown, active window, so tests that use them verify this
    // first. It returns false if the window did not become active before qWaitForWindowActive gave
    // up.
    bool showActive()
    {
        grid->show();
        QApplication::setActiveWindow(grid.get());
        return QTest::qWaitForWindowActive(grid.get());
    }

    QModelIndex cell(int row, int column) const
    {
        // Row and column are those of the view's model, which holds the displayed rows after
        // filtering and sorting.
        return grid->view()->model()->index(row, column);
    }

    void clickCell(int row, int column)
    {
        // Clicks the centre of the cell's rectangle in the view's viewport coordinates, the way a
        // user's click arrives.
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                          grid->view()->visualRect(cell(row, column)).center());
    }

    // x: offset from the section's left edge; negative counts from its right edge.
    void clickHeader(int column, int x = 10)
    {
        QHeaderView *h = grid->view()->horizontalHeader();
        const int left = h->sectionViewportPosition(column);
        // Worked example: a section starting at 160 that is 90 wide. With x = -8 the click lands
        // at 160 + 90 - 8 = 242, near the right end where the drop-down sits. The default x = 10
        // lands at 170, near the left edge. A y of 8 falls inside the header.
        const int at = x >= 0 ? left + x : left + h->sectionSize(column) + x;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(at, 8));
    }

    QLineEdit *filterBox(int column) const
    {
        // The grid names each filter-row box "filter." followed by the column's name, for example
        // "filter.colCity". findChild returns null when there is no such box, so callers verify
        // the result.
        return grid->findChild<QLineEdit *>(QStringLiteral("filter.") + grid->column(column).name);
    }
};

// Key by key, as a keyboard would (keyClicks cannot send Turkish letters).
void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        // Each character is sent as a press and a release with Key_unknown and the character as
        // the event's text. A QLineEdit inserts it as ordinary typing, and the grid reacts to each
        // keystroke as it would to a real keyboard.
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

QLineEdit *focusedEditor()
{
    // Returns null when nothing has the focus or the focus widget is not a QLineEdit. The tests
    // use it to tell whether a cell's in-place editor is open.
    return qobject_cast<QLineEdit *>(QApplication::focusWidget());
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills rows, and the
// slot of the same name runs once per row and reads the row with QFETCH. Every test builds its own
// Fixture, so no rows, filters or layout carry over between tests.
class TestDataGrid : public QObject
{
    Q_OBJECT

private slots:
    void filterRowTypingIgnoresTurkishCase_data();
    void filterRowTypingIgnoresTurkishCase();
    void footerCountAndSumFollowTheRows_data();
    void footerCountAndSumFollowTheRows();
    void headerClickSortsByDisplayedText_data();
    void headerClickSortsByDisplayedText();
    void filterFollowsChangedAndReReadRows();
    void filterTextsPreparedWhileIdle();
    void headerValueFilterCombinesWithFilterRow();
    void headerDropDownOffersValuesAndFilters();
    void sharedDataSetTakesFilterOfShownGrid();

    void focusedRowFollowsCurrentRecordBothWays();
    void focusedRowChangedAfterOpenInsertDeleteRefresh();
    void refusedPostKeepsRecordFocusAndFilter_data();
    void refusedPostKeepsRecordFocusAndFilter();
    void keyboardSkipsColumnsThatCannotTakeFocus();

    void inPlaceTextTakesTheColumnsLength();
    void inPlaceDateEditPostsWhenRowChanges_data();
    void inPlaceDateEditPostsWhenRowChanges();
    void badDateShowsMessageAndPostsNothing_data();
    void badDateShowsMessageAndPostsNothing();
    void enterMovesToTheNextCellThenTheNextRow();

    void layoutRoundTrip();
    void layoutRestoreWithoutUsableFileChangesNothing_data();
    void layoutRestoreWithoutUsableFileChangesNothing();

    void exportTableIsWhatTheUserSees();
    void tooltipOnlyForCutTexts();
    void cellTextColourHook();
    void columnsFillWidthAndMaskedTexts();
};

// ---------------------------------------------------------------------------
// Filtering, footer, sorting

void TestDataGrid::filterRowTypingIgnoresTurkishCase_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("expected");

    // These rows show every form of i (dotted, dotless, capital or not) matching the others in
    // both directions.
    QTest::newRow("i finds İ") << int(City) << "istanbul" << QList<int>{1, 4};
    QTest::newRow("İ finds i") << int(City) << QString::fromUtf8("İSTANBUL") << QList<int>{1, 4};
    QTest::newRow("ı finds I") << int(Name) << QString::fromUtf8("ışık") << QList<int>{3, 4};
    QTest::newRow("I finds ı") << int(Name) << QString::fromUtf8("IŞIK") << QList<int>{3, 4};
    // Whatever the keyboard layout gives for the i's, the same rows are found.
    QTest::newRow("i finds I") << int(City) << QString::fromUtf8("iğdır") << QList<int>{3};
    QTest::newRow("I finds İ") << int(City) << "ISTANBUL" << QList<int>{1, 4};
    QTest::newRow("ı finds i") << int(City) << QString::fromUtf8("ızmir") << QList<int>{2};
    // s does not match ş, and u does not match ü, so "sukru" finds nothing.
    QTest::newRow("s does not find ş") << int(Name) << "sukru" << QList<int>{};
    // "01.02" matches ids 1 and 5, whose dates both show "01.02.2001". Id 2 shows "02.01.1999",
    // and that text does not contain it.
    QTest::newRow("date by its text") << int(Born) << "01.02" << QList<int>{1, 5};
    // ".000" matches 250000 and 1000, shown as "250.000" and "1.000", but not 1500, shown as
    // "1.500".
    QTest::newRow("grouped number by its text") << int(Km) << ".000" << QList<int>{2, 5};
    QTest::newRow("no match") << int(Name) << "zzz" << QList<int>{};
}

void TestDataGrid::filterRowTypingIgnoresTurkishCase()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QList<int>, expected);

    Fixture f;
    QLineEdit *box = f.filterBox(column);
    QVERIFY(box);
    typeText(box, typed);

    // filterText returns exactly what was typed, with its case and dots kept.
    QCOMPARE(f.grid->filterText(column), typed);
    QCOMPARE(f.ids(), expected);
    QCOMPARE(f.grid->view()->model()->rowCount(), expected.size());
    // The focus moves to the first remaining row, or to -1 when the filter leaves no rows.
    QCOMPARE(f.grid->focusedRow(), expected.isEmpty() ? -1 : 0);

    // One backspace per typed character empties the box. Once the box is empty, the data set must
    // have no filter at all, not a filter on empty text.
    for (qsizetype i = 0; i < typed.size(); ++i)
        QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(f.ids(), (QList<int>{1, 2, 3, 4, 5}));
    QVERIFY(!f.people->isFiltered());
}

void TestDataGrid::footerCountAndSumFollowTheRows_data()
{
    QTest::addColumn<QString>("cityFilter");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("sumWhileEditing"); // the first row's km raised by 100.000

    // Worked example: 1500 + 250000 + 30 + 1000, with id 4's null skipped, is 252530, shown as
    // "252.530". Raising id 1's 1500 by 100000 gives 352530, shown as "352.530". The count text
    // starts with a space.
    QTest::newRow("all rows") << ""
                              << " 5"
                              << "252.530"
                              << "352.530";
    // Only ids 1 and 4 pass. 1500 plus id 4's null is "1.500", and the edit makes it 101500.
    QTest::newRow("filtered") << "istanbul"
                              << " 2"
                              << "1.500"
                              << "101.500";
    // With no rows the count is " 0" and the sum is "0". The editing step is never reached, so its
    // expected text is left empty.
    QTest::newRow("nothing left") << "zzz"
                                  << " 0"
                                  << "0"
                                  << "";
}

void TestDataGrid::footerCountAndSumFollowTheRows()
{
    QFETCH(QString, cityFilter);
    QFETCH(QString, count);
    QFETCH(QString, sum);
    QFETCH(QString, sumWhileEditing);

    Fixture f;
    QVERIFY(f.grid->isFooterVisible());
    QCOMPARE(f.grid->footerText(Name), QStringLiteral(" 5")); // computed before the filter
    f.grid->setFilterText(City, cityFilter);
    QCOMPARE(f.grid->footerText(Name), count);
    QCOMPARE(f.grid->footerText(Km), sum);
    // City has no summary, so its footer is empty.
    QCOMPARE(f.grid->footerText(City), QString());

    if (f.people->recordCount() == 0)
        return;
    // A value being edited counts as shown; a deleted row no longer does.
    f.people->setFieldValue("KM",
                            f.people->value(0, f.people->fieldIndex("KM")).toLongLong() + 100000);
    // The sum already includes the value being edited, before it is posted.
    QCOMPARE(f.grid->footerText(Km), sumWhileEditing);
    f.people->post();
    f.people->remove();
    // After the post and the removal of the current record, the count equals the formatted count
    // of the records left. In the filtered row that is one.
    QCOMPARE(f.grid->footerText(Name), ds::formats::countFooter(f.people->recordCount()));
}

void TestDataGrid::headerClickSortsByDisplayedText_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QList<int>>("expected");

    // Day-first texts: "01.02.2001" comes before "02.01.1999"; empty first.
    QTest::newRow("date ascending") << int(Born) << 1 << QList<int>{3, 1, 5, 2, 4};
    // Descending reverses the ascending order, but ids 1 and 5, which share "01.02.2001", stay in
    // the order 1, 5.
    QTest::newRow("date descending") << int(Born) << 2 << QList<int>{4, 2, 1, 5, 3};
    // A third click sorts ascending again instead of removing the sort.
    QTest::newRow("third click ascending") << int(Born) << 3 << QList<int>{3, 1, 5, 2, 4};
    // In Turkish order ı comes before i, and each plain letter comes before its accented one. The
    // names starting a, I, i, Ö and Ş give ids 2, 3, 4, 5, 1.
    QTest::newRow("names in Turkish order") << int(Name) << 1 << QList<int>{2, 3, 4, 5, 1};
}

void TestDataGrid::headerClickSortsByDisplayedText()
{
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QList<int>, expected);

    Fixture f;
    QVERIFY(f.showActive());
    // Making id 2 current before sorting lets the test check that the current record moves with
    // its row.
    f.people->setCurrentIndex(1); // id 2
    for (int i = 0; i < clicks; ++i)
        f.clickHeader(column);

    QCOMPARE(f.ids(), expected);
    // An odd number of clicks sorts ascending and an even number descending.
    const Qt::SortOrder order = clicks % 2 ? Qt::AscendingOrder : Qt::DescendingOrder;
    QCOMPARE(f.grid->sortColumn(), column);
    QCOMPARE(f.grid->sortOrder(), order);
    QCOMPARE(f.grid->view()->horizontalHeader()->sortIndicatorSection(), column);
    QCOMPARE(f.grid->view()->horizontalHeader()->sortIndicatorOrder(), order);
    // The focused person stays focused, wherever the sort put them.
    QCOMPARE(f.people->keyValue().toInt(), 2);
    // After the rows are reordered, the view's current row and the data set's current index must
    // still be the same number.
    QCOMPARE(f.grid->view()->currentIndex().row(), f.people->currentIndex());
}

// Rows sharing a text are decided together; a row whose value changes, or
// rows read again with other values, are decided anew.
void TestDataGrid::filterFollowsChangedAndReReadRows()
{
    Fixture f;
    f.grid->setFilterText(City, "istanbul");
    QCOMPARE(f.ids(), (QList<int>{1, 4}));
    // One of the two İstanbul rows moves to Ankara: the other still passes.
    f.people->first();
    // Only id 1 changes. Id 4 keeps "istanbul" and still passes.
    f.people->setFieldText("CITY", "ANKARA");
    f.people->post();
    // A different text, so the filter runs again. Id 1, now ANKARA, no longer matches "istanbu".
    f.grid->setFilterText(City, "istanbu");
    QCOMPARE(f.ids(), QList<int>{4});
    f.grid->setFilterText(City, "ankara");
    QCOMPARE(f.ids(), (QList<int>{1, 5}));
    // Another user's change, seen when the rows are read again.
    f.connection.executeImmediate("update p set city = 'ANKARA' where id = 4");
    f.people->fullRefresh();
    QCOMPARE(f.ids(), (QList<int>{1, 4, 5}));
    // Km of ids 1, 4 and 5: 1500 + null + 1000 = 2500.
    QCOMPARE(f.grid->footerText(Km), ds::formats::sumFooter(2500));
}

// Texts worked out while idle give the same rows as texts worked out on the
// keystroke, also for rows changed and re-read after they were prepared.
void TestDataGrid::filterTextsPreparedWhileIdle()
{
    Fixture f;
    // qWait(20) gives the event loop idle time in which the filter texts can be prepared.
    f.grid->setFilterTextsPrepared(true);
    QTest::qWait(20);
    f.people->setCurrentIndex(3); // id 4, İSTANBUL
    // Id 4's city changes after its text was prepared. "ığ" must still find it, next to id 3.
    f.people->setFieldText("CITY", "Iğdır");
    f.people->post();
    f.grid->setFilterText(City, "ığ");
    QCOMPARE(f.ids(), (QList<int>{3, 4}));
    f.grid->clearFilter();
    // Id 1 is changed in the database and read again, then more idle time passes. "ığdır" must
    // also match its upper-case "IĞDIR".
    f.connection.executeImmediate("update p set city = 'IĞDIR' where id = 1");
    f.people->fullRefresh();
    QTest::qWait(20);
    f.grid->setFilterText(City, "ığdır");
    QCOMPARE(f.ids(), (QList<int>{1, 3, 4}));
}

void TestDataGrid::headerValueFilterCombinesWithFilterRow()
{
    Fixture f;
    // The empty value, for id 3's missing date, comes first, then each distinct date text once in
    // ascending text order. Ids 1 and 5 share one entry.
    QCOMPARE(f.grid->headerFilterValues(Born),
             (QStringList{"", "01.02.2001", "02.01.1999", "15.06.1980"}));

    f.grid->setHeaderFilter(Born, "01.02.2001");
    QCOMPARE(f.ids(), (QList<int>{1, 5}));
    QVERIFY(f.grid->hasHeaderFilter(Born));

    // "ö" matches ids 3 and 5 by name, but id 3 has no date, so the header filter already excludes
    // it.
    f.grid->setFilterText(Name, QString::fromUtf8("ö"));
    QCOMPARE(f.ids(), (QList<int>{5}));
    // The drop-down offers what the other criteria leave, its own choice aside.
    QCOMPARE(f.grid->headerFilterValues(Born), (QStringList{"", "01.02.2001"}));

    // The empty value selects rows without a date, which together with "ö" leaves id 3 alone.
    f.grid->setHeaderFilter(Born, ""); // "(Boş)"
    QCOMPARE(f.ids(), (QList<int>{3}));
    QCOMPARE(f.grid->footerText(Name), QStringLiteral(" 1"));

    // A column that is hidden takes its criteria with it.
    f.grid->setColumnVisible(Born, false);
    // With Born hidden, its header filter is gone and only the name filter "ö" remains, so ids 3
    // and 5 show.
    QVERIFY(!f.grid->hasHeaderFilter(Born));
    QCOMPARE(f.ids(), (QList<int>{3, 5}));

    // clearFilter clears the header filters, the filter-row text and the box, and leaves the data
    // set unfiltered.
    f.grid->clearFilter();
    QCOMPARE(f.ids(), (QList<int>{1, 2, 3, 4, 5}));
    QVERIFY(!f.grid->hasHeaderFilter(Born));
    QCOMPARE(f.filterBox(Name)->text(), QString());
    QVERIFY(!f.people->isFiltered());
}

void TestDataGrid::headerDropDownOffersValuesAndFilters()
{
    Fixture f;
    QVERIFY(f.showActive());
    f.clickHeader(Born, -8); // the drop-down at the section's right end
    // The drop-down is the application's active popup widget while it is open.
    auto *popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    // The value list inside the popup is found by its object name, "headerFilterValues".
    auto *list = popup->findChild<QListView *>("headerFilterValues");
    QVERIFY(list);
    QStringList shown;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        shown << list->model()->index(r, 0).data().toString();
    // "(Tümü)" heads the list and "(Boş)" stands for the empty value, followed by the three date
    // texts.
    QCOMPARE(shown, (QStringList{QString::fromUtf8("(Tümü)"), QString::fromUtf8("(Boş)"),
                                 "01.02.2001", "02.01.1999", "15.06.1980"}));

    // Row 3 is "02.01.1999", which only id 2 shows.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(3, 0)).center());
    QCOMPARE(f.ids(), (QList<int>{2}));
    QCOMPARE(f.grid->sortColumn(), -1); // the drop-down does not sort
    // The popup closes after a choice. QTRY_VERIFY allows this to happen on a later pass of the
    // event loop.
    QTRY_VERIFY(!QApplication::activePopupWidget());

    f.clickHeader(Born, -8);
    popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    list = popup->findChild<QListView *>("headerFilterValues");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center()); // "(Tümü)"
    QCOMPARE(f.ids(), (QList<int>{1, 2, 3, 4, 5}));
    QTRY_VERIFY(!QApplication::activePopupWidget());

    // Where the drop-down is off, the same click sorts.
    f.grid->setHeaderFilterEnabled(Born, false);
    // With the drop-down turned off, a click at the same spot sorts instead of opening a popup.
    f.clickHeader(Born, -8);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(f.grid->sortColumn(), int(Born));
}

void TestDataGrid::sharedDataSetTakesFilterOfShownGrid()
{
    // Two pages' grids over one data set, as the report lists have it.
    Fixture f;
    // A second grid over the same data set, never shown until the first is hidden.
    DataGrid other(f.people.get());
    other.setColumns(testColumns());
    QVERIFY(f.showActive());
    f.grid->setFilterText(Name, QString::fromUtf8("ü"));
    QCOMPARE(f.ids(), (QList<int>{1, 2, 3}));

    // The data set follows the grid that is shown. The other grid has no filter, so all five rows
    // come back.
    f.grid->hide();
    other.show();
    QCOMPARE(f.ids(), (QList<int>{1, 2, 3, 4, 5}));
    other.setFilterText(City, "istanbul");
    QCOMPARE(f.ids(), (QList<int>{1, 4}));

    other.hide();
    f.grid->show();
    // Showing the first grid again brings back its "ü" filter: ids 1, 2 and 3.
    QCOMPARE(f.ids(), (QList<int>{1, 2, 3}));

    // Re-opened while the first page shows, after the hidden one filtered it.
    other.setFilterText(City, "ankara");
    QCOMPARE(f.ids(), (QList<int>{5}));
    // After close and open the shown grid's "ü" filter returns. QTRY_COMPARE allows it to arrive
    // after more passes of the event loop.
    f.people->close();
    f.people->open();
    QTRY_COMPARE(f.ids(), (QList<int>{1, 2, 3}));
}

// ---------------------------------------------------------------------------
// Focused row

void TestDataGrid::focusedRowFollowsCurrentRecordBothWays()
{
    Fixture f;
    QVERIFY(f.showActive());
    // Each emission carries the new row as its first argument.
    QSignalSpy spy(f.grid.get(), &DataGrid::focusedRowChanged);

    // A click makes the row's record current and emits exactly once.
    f.clickCell(2, Name);
    QCOMPARE(f.people->currentIndex(), 2);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.last().at(0).toInt(), 2);

    QTest::keyClick(f.grid->view(), Qt::Key_Down);
    QCOMPARE(f.people->currentIndex(), 3);
    QCOMPARE(spy.last().at(0).toInt(), 3);

    // Moving the data set moves the view's current row and leaves exactly one row selected.
    f.people->setCurrentIndex(0);
    QCOMPARE(f.grid->view()->currentIndex().row(), 0);
    QVERIFY(f.grid->view()->selectionModel()->isRowSelected(0));
    QCOMPARE(f.grid->view()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(spy.last().at(0).toInt(), 0);
}

void TestDataGrid::focusedRowChangedAfterOpenInsertDeleteRefresh()
{
    Fixture f;
    QSignalSpy spy(f.grid.get(), &DataGrid::focusedRowChanged);
    // Checks that the last emission, focusedRow and the view's current row agree, then clears the
    // spy so that the next step must emit again.
    auto check = [&](int row) {
        QVERIFY(!spy.isEmpty());
        QCOMPARE(spy.last().at(0).toInt(), row);
        QCOMPARE(f.grid->focusedRow(), row);
        QCOMPARE(f.grid->view()->currentIndex().row(), row);
        spy.clear();
    };

    f.people->insert();
    // The record inserted after the five rows gets row 5.
    check(5);
    f.people->setFieldValue("NAME", "Yeni");
    f.people->post();
    f.people->setCurrentIndex(1);
    check(1);
    f.people->remove();
    // Removing row 1 keeps the focus at row 1, now the next record. Six rows less one leaves five
    // in the model.
    check(1);
    QCOMPARE(f.grid->view()->model()->rowCount(), 5);
    f.people->fullRefresh();
    check(1);
    f.people->close();
    // A closed data set has no row, so the focus is -1. Opening it focuses row 0.
    check(-1);
    f.people->open();
    check(0);
}

void TestDataGrid::refusedPostKeepsRecordFocusAndFilter_data()
{
    // Selects one of the four ways of leaving the row used in the switch below.
    QTest::addColumn<int>("action");
    QTest::newRow("click on another row") << 0;
    QTest::newRow("key down") << 1;
    QTest::newRow("typing in the filter row") << 2;
    QTest::newRow("header click") << 3;
}

void TestDataGrid::refusedPostKeepsRecordFocusAndFilter()
{
    QFETCH(int, action);

    Fixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.showActive());
    f.grid->view()->setFocus();
    f.people->setCurrentIndex(1);
    f.people->setFieldValue("KM", -5); // the table's check refuses it

    switch (action) {
    case 0:
        f.clickCell(3, Name);
        break;
    case 1:
        QTest::keyClick(f.grid->view(), Qt::Key_Down);
        break;
    case 2:
        typeText(f.filterBox(City), "i");
        break;
    case 3:
        f.clickHeader(Name);
        break;
    }
    // Lets queued events run, so any deferred post attempt and its message happen before the
    // checks.
    QCoreApplication::processEvents();

    const auto messages = dialogs.callsOf(Kind::Message);
    // One error message carries the database's check failure. Record 1 stays current and in edit.
    // The letter typed into the filter box is taken back, and no sort is applied.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].text.contains("CHECK", Qt::CaseInsensitive), qPrintable(messages[0].text));
    QCOMPARE(messages[0].icon, Dialogs::Icon::Error);
    QCOMPARE(f.people->currentIndex(), 1);
    QVERIFY(f.people->isEditing());
    QCOMPARE(f.grid->view()->currentIndex().row(), 1);
    QCOMPARE(f.grid->view()->selectionModel()->selectedRows().size(), 1);
    QVERIFY(f.grid->view()->selectionModel()->isRowSelected(1));
    QCOMPARE(f.ids(), (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(f.grid->filterText(City), QString());
    QCOMPARE(f.filterBox(City)->text(), QString());
    QCOMPARE(f.grid->sortColumn(), -1);
    QCOMPARE(f.grid->view()->horizontalHeader()->sortIndicatorSection(), -1);
}

void TestDataGrid::keyboardSkipsColumnsThatCannotTakeFocus()
{
    // Id, Name and Km cannot take the focus; City can, Born can and edits.
    Fixture f;
    QVERIFY(f.showActive());
    QTableView *view = f.grid->view();

    // Clicking a column that refuses the focus still moves the current record.
    f.clickCell(1, Name); // selects the row, opens nothing
    QCOMPARE(f.people->currentIndex(), 1);
    QVERIFY(!focusedEditor());

    f.clickCell(1, Born); // opens the editor at once
    QVERIFY(focusedEditor());
    QTest::keyClick(focusedEditor(), Qt::Key_Escape);
    QVERIFY(!focusedEditor());

    // Going left from Born reaches City.
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(view->currentIndex().column(), int(City));
    QVERIFY(!focusedEditor()); // City is not editable
    // To the left of City only Name and Id remain, and both refuse the focus, so the position
    // stays on City.
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(view->currentIndex().column(), int(City));
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(view->currentIndex().column(), int(Born));
    QVERIFY(focusedEditor());
    QTest::keyClick(focusedEditor(), Qt::Key_Escape);
    // To the right of Born only Km remains, and it refuses the focus, so the position stays on
    // Born.
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(view->currentIndex().column(), int(Born));
    QCOMPARE(f.people->currentIndex(), 1);
}

// ---------------------------------------------------------------------------
// In-place editing

// A text cell's editor takes no more than its column holds, so the save
// never meets "string right truncation".
void TestDataGrid::inPlaceTextTakesTheColumnsLength()
{
    Fixture f;
    ScriptedDialogs dialogs;
    QList<GridColumn> columns = testColumns();
    // City becomes editable so that its in-place editor opens; setColumns applies the change to
    // the existing grid.
    columns[City].editable = true;
    f.grid->setColumns(columns);
    QVERIFY(f.showActive());
    f.clickCell(0, City);
    QLineEdit *editor = focusedEditor();
    QVERIFY(editor);
    editor->selectAll();
    // Eight letters repeated five times is 40 characters for a varchar(30) column. The editor
    // keeps 30, and moving down posts them without a message.
    typeText(editor, QString("ÇAĞLAYAN").repeated(5));
    QTest::keyClick(editor, Qt::Key_Down);
    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(f.people->currentIndex(), 1);
    QCOMPARE(f.stored("select city from p where id = 1").toString(),
             QString("ÇAĞLAYAN").repeated(5).left(30));
}

void TestDataGrid::inPlaceDateEditPostsWhenRowChanges_data()
{
    QTest::addColumn<QString>("typed"); // empty: the date is cleared
    QTest::addColumn<QVariant>("expected");

    // Typed without dots, the text is read day first: 3 April 2005.
    QTest::newRow("typed date") << "03042005" << QVariant(QDate(2005, 4, 3));
    QTest::newRow("cleared date") << "" << QVariant();
}

void TestDataGrid::inPlaceDateEditPostsWhenRowChanges()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, expected);

    Fixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.showActive());
    f.clickCell(0, Born);
    QLineEdit *editor = focusedEditor();
    QVERIFY(editor);
    // The editor opens with the cell's date, day first.
    QCOMPARE(editor->text(), QStringLiteral("01.02.2001"));
    editor->selectAll();
    // Delete after selecting everything empties the date.
    if (typed.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        QTest::keyClicks(editor, typed);
    // Moving to the next row posts the change.
    QTest::keyClick(editor, Qt::Key_Down);

    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(f.people->currentIndex(), 1);
    QVERIFY(!f.people->isEditing());
    QCOMPARE(f.stored("select born from p where id = 1"), expected);
    // After the post the cell shows ds::formats::date of the stored value, or nothing for a null.
    QCOMPARE(f.cell(0, Born).data().toString(),
             expected.isNull() ? QString() : ds::formats::date(expected.toDate()));
}

void TestDataGrid::badDateShowsMessageAndPostsNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QString>("leaving"); // how the user tries to leave the cell

    // Four ways of leaving, times two bad inputs, gives eight rows.
    for (const char *leaving : {"key down", "Enter", "Tab", "click on another row"}) {
        // There is no 31 February in 2001. "1203" has no year and shows as "12.03.". shownText is
        // the editor's text after typing, with the dots the editor places.
        QTest::newRow(QByteArray("no such day, ") + leaving) << "31022001"
                                                             << "31.02.2001" << leaving;
        QTest::newRow(QByteArray("half typed, ") + leaving) << "1203"
                                                            << "12.03." << leaving;
    }
}

// The message once, then the typed text stays in the cell's editor to be
// corrected; the focus stays on the row and nothing is written.
void TestDataGrid::badDateShowsMessageAndPostsNothing()
{
    QFETCH(QString, typed);
    QFETCH(QString, shownText);
    QFETCH(QString, leaving);

    Fixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.showActive());
    f.clickCell(0, Born);
    QLineEdit *editor = focusedEditor();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    if (leaving == "key down")
        QTest::keyClick(editor, Qt::Key_Down);
    else if (leaving == "Enter")
        QTest::keyClick(editor, Qt::Key_Return);
    else if (leaving == "Tab")
        QTest::keyClick(editor, Qt::Key_Tab);
    else
        f.clickCell(2, City);
    QTest::qWait(1); // the second pass after a click

    const auto messages = dialogs.callsOf(Kind::Message);
    // Exactly one message, quoting the text as the editor shows it.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text,
             QString::fromUtf8("\"%1\" geçerli bir tarih değil. Tarihi gg.aa.yyyy biçiminde "
                               "yazınız.")
                 .arg(shownText));
    // The editor keeps the focus and the text for correction. The current cell, the selected row
    // and the current record stay on row 0, the data set is not left in edit, and the stored date
    // is still 1 February 2001.
    QCOMPARE(focusedEditor(), editor);
    QCOMPARE(editor->text(), shownText);
    QCOMPARE(f.grid->view()->currentIndex(), f.cell(0, Born));
    QVERIFY(f.grid->view()->selectionModel()->isRowSelected(0));
    QCOMPARE(f.people->currentIndex(), 0);
    QVERIFY(!f.people->isEditing());
    QCOMPARE(f.stored("select born from p where id = 1"), QVariant(QDate(2001, 2, 1)));
    QCOMPARE(f.cell(0, Born).data().toString(), QStringLiteral("01.02.2001"));

    // Corrected, the text is written and the row can be left.
    editor->selectAll();
    // The corrected text is 28 February 2001. Moving down posts it and leaves the row without a
    // second message.
    QTest::keyClicks(editor, "28022001");
    QTest::keyClick(editor, Qt::Key_Down);
    QCOMPARE(f.people->currentIndex(), 1);
    QCOMPARE(f.stored("select born from p where id = 1"), QVariant(QDate(2001, 2, 28)));
    QCOMPARE(dialogs.callsOf(Kind::Message).size(), 1);
}

void TestDataGrid::enterMovesToTheNextCellThenTheNextRow()
{
    Fixture f;
    ScriptedDialogs dialogs;
    QList<GridColumn> columns = testColumns();
    columns[City].editable = true;
    f.grid->setColumns(columns);
    // Enter moves to the next cell that takes the focus, instead of just closing the editor.
    f.grid->setEnterMovesToNextCell(true);
    QVERIFY(f.showActive());
    // focusCell puts the focus on City and opens its editor without a click.
    f.grid->focusCell(0, City);
    QLineEdit *editor = focusedEditor();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "BURSA");
    QTest::keyClick(editor, Qt::Key_Return);
    // On to the row's next cell that takes the focus (Km does not).
    QCOMPARE(f.grid->view()->currentIndex(), f.cell(0, Born));
    QVERIFY(focusedEditor() && focusedEditor() != editor);
    // The new text is already in the record. It is written to the table when the row is left, as
    // checked below.
    QCOMPARE(f.people->fieldText("CITY"), QString("BURSA"));
    QTest::keyClick(focusedEditor(), Qt::Key_Return);
    // The row's end: the next row's first such cell; the row left is posted.
    QCOMPARE(f.grid->view()->currentIndex(), f.cell(1, City));
    // Id and Name refuse the focus, so row 1 starts at City.
    QCOMPARE(f.people->currentIndex(), 1);
    QCOMPARE(f.stored("select city from p where id = 1").toString(), QString("BURSA"));
    QVERIFY(dialogs.calls.isEmpty());
}

// ---------------------------------------------------------------------------
// Layout file

void TestDataGrid::layoutRoundTrip()
{
    Fixture f;
    QTemporaryDir dir;
    // The path has no extension; the IniFile calls use it as given.
    const QString path = dir.filePath("AracListe");
    IniFile::writeString(path, "Other", "Kept", "yes"); // a line the grid does not own

    f.grid->setColumnVisible(City, false);
    f.grid->setColumnWidth(Name, 200);
    // The visual order puts Km first and keeps the rest in model order.
    f.grid->setVisualOrder({Km, Id, Name, City, Born});
    f.grid->sortByColumn(Born, Qt::DescendingOrder);
    f.grid->setFilterText(Name, "i"); // the filter is not part of the layout
    f.grid->saveLayout(path);
    // Saving keeps the section and key that the grid does not own.
    QCOMPARE(IniFile::readString(path, "Other", "Kept"), QStringLiteral("yes"));
    // A section for a column the grid does not have, added after the save. Restoring must still
    // succeed.
    IniFile::writeStrings(path, "Column.colGhost", {{"Index", "0"}, {"Visible", "1"}});

    // Another grid, on a data set not yet open, with a column the file does not name.
    auto other = f.makeDataSet();
    DataGrid g(other.get());
    QList<GridColumn> columns = testColumns();
    // An extra column over CITY that the file never names.
    columns.append(GridColumn{"colExtra", "CITY", "Ek", 60});
    g.setColumns(columns);
    QVERIFY(g.restoreLayout(path));

    // The column not named in the file comes up hidden. Born keeps its default width of 90, since
    // only Name's width was changed, and the filter text is not restored.
    QCOMPARE(g.columnCount(), 6);
    QCOMPARE(g.isColumnVisible(City), false);
    QCOMPARE(g.isColumnVisible(5), false);
    QCOMPARE(g.isColumnVisible(Name), true);
    QCOMPARE(g.columnWidth(Name), 200);
    QCOMPARE(g.columnWidth(Born), 90);
    QCOMPARE(g.visualOrder().mid(0, 5), (QList<int>{Km, Id, Name, City, Born}));
    QCOMPARE(g.sortColumn(), int(Born));
    QCOMPARE(g.sortOrder(), Qt::DescendingOrder);
    QCOMPARE(g.filterText(Name), QString());

    other->open(); // the sort waits for the rows
    // Born descending: 15.06.1980 (id 4), 02.01.1999 (id 2), 01.02.2001 (ids 1 and 5), then the
    // empty date (id 3).
    QTRY_COMPARE(Fixture::ids(*other), (QList<int>{4, 2, 1, 5, 3}));
    QCOMPARE(g.view()->horizontalHeader()->sortIndicatorSection(), int(Born));
}

void TestDataGrid::layoutRestoreWithoutUsableFileChangesNothing_data()
{
    QTest::addColumn<QString>("content"); // empty: no file at all
    QTest::newRow("missing file") << "";
    // The View section says Version=2, and the test expects restoreLayout to reject the file.
    QTest::newRow("other version") << "[View]\nVersion=2\n[Column.colName]\nIndex=0\nVisible=0\n";
}

void TestDataGrid::layoutRestoreWithoutUsableFileChangesNothing()
{
    QFETCH(QString, content);

    Fixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath("AracListe");
    // The missing-file case writes nothing.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }
    // restoreLayout returns false, and the order, visibility and Name's width of 150 from
    // testColumns are unchanged.
    QVERIFY(!f.grid->restoreLayout(path));
    QCOMPARE(f.grid->visualOrder(), (QList<int>{Id, Name, City, Born, Km}));
    for (int c = Name; c <= Km; ++c)
        QVERIFY(f.grid->isColumnVisible(c));
    QCOMPARE(f.grid->columnWidth(Name), 150);
}

// ---------------------------------------------------------------------------
// Export, tips and colours

void TestDataGrid::exportTableIsWhatTheUserSees()
{
    Fixture f;
    f.grid->setColumnVisible(City, false);
    // Export follows the visible columns in this visual order. City is hidden and left out.
    f.grid->setVisualOrder({Km, Name, Born});
    f.grid->setFilterText(Name, QString::fromUtf8("ışı")); // ids 3 and 4
    // Descending by km puts id 3's 30 before id 4's null.
    f.grid->sortByColumn(Km, Qt::DescendingOrder);

    const ExportTable t = f.grid->exportTable();
    QCOMPARE(t.captions, (QStringList{"KM", QString::fromUtf8("Adı Soyadı"),
                                      QString::fromUtf8("Doğum Tarihi")}));
    QCOMPARE(t.kinds, (QList<fb::Kind>{fb::Kind::Integer, fb::Kind::Text, fb::Kind::Date}));
    QCOMPARE(t.rows.size(), size_t(2));
    const auto &first = t.rows[0];
    const auto &second = t.rows[1];
    // Cells keep their types: km as LongLong, dates as QDate, and empty values as null rather than
    // empty text.
    QCOMPARE(first[0].typeId(), int(QMetaType::LongLong));
    QCOMPARE(first[0].toLongLong(), 30);
    QCOMPARE(first[1].toString(), QString::fromUtf8("IŞIK ÖZTÜRK"));
    QVERIFY(first[2].isNull());
    QVERIFY(second[0].isNull());
    QCOMPARE(second[1].toString(), QString::fromUtf8("ismail ışık"));
    QCOMPARE(second[2].typeId(), int(QMetaType::QDate));
    QCOMPARE(second[2].toDate(), QDate(1980, 6, 15));
}

void TestDataGrid::tooltipOnlyForCutTexts()
{
    Fixture f;
    QVERIFY(f.showActive());
    QTableView *view = f.grid->view();
    // Hides any tip and waits until it is gone, so a tip from an earlier call cannot be read.
    // "<tip stays>" makes the comparison fail with a readable value. The QHelpEvent at the cell's
    // centre asks for a tip as hovering would. No tip shown gives an empty string.
    auto tipAt = [&](int row, int column) {
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return QStringLiteral("<tip stays>");
        const QPoint at = view->visualRect(f.cell(row, column)).center();
        QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };

    // At 150 pixels the name fits, so there is no tip.
    QCOMPARE(tipAt(0, Name), QString());
    f.grid->setColumnWidth(Name, 40);
    // At 40 pixels the name is cut, and the tip shows the whole text.
    QCOMPARE(tipAt(0, Name), QString::fromUtf8("ŞÜKRÜ ÇELİK"));
    // Born's date fits in 90 pixels, so it has no tip.
    QCOMPARE(tipAt(0, Born), QString());
}

void TestDataGrid::cellTextColourHook()
{
    Fixture f;
    QVERIFY(f.showActive());
    // An invalid QColor keeps the default text colour. Only row 1's Name cell returns red.
    f.grid->setCellTextColor([](int row, int column) {
        return row == 1 && column == Name ? QColor(Qt::red) : QColor();
    });
    QTableView *view = f.grid->view();
    const QImage image = view->viewport()->grab().toImage();
    auto hasRed = [&](int row, int column) {
        const QRect r = view->visualRect(f.cell(row, column));
        // visualRect is in logical pixels and the image in device pixels, so the bounds are scaled
        // by the image's device pixel ratio.
        const qreal dpr = image.devicePixelRatio();
        for (int y = int(r.top() * dpr); y < int(r.bottom() * dpr); ++y)
            for (int x = int(r.left() * dpr); x < int(r.right() * dpr); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The bounds accept strong, mostly red pixels such as anti-aliased glyph edges,
                // and reject black or grey text.
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        return false;
    };
    QVERIFY(hasRed(1, Name));
    QVERIFY(!hasRed(0, Name));
    QVERIFY(!hasRed(1, City));
}

void TestDataGrid::columnsFillWidthAndMaskedTexts()
{
    Fixture f;
    QList<GridColumn> columns = testColumns();
    // Km keeps a fixed width while the other columns stretch. City is masked.
    columns[Km].fixedWidth = true;
    columns[City].masked = true;
    f.grid->setColumns(columns);
    f.grid->setColumnsFillWidth(true);
    QVERIFY(f.showActive());
    QTableView *view = f.grid->view();
    QHeaderView *header = view->horizontalHeader();
    for (const int width : {700, 950}) {
        f.grid->resize(width, 300);
        // qWait(0) lets the resize be processed before the section sizes are read.
        QTest::qWait(0);
        int sum = 0;
        for (int c = 0; c < f.grid->columnCount(); ++c)
            sum += header->sectionSize(c);
        // At both widths the sections fill the viewport exactly, and Km stays at 80.
        QCOMPARE(sum, view->viewport()->width());
        QCOMPARE(header->sectionSize(Km), 80);
        // Name and City keep the ratio 150:100. With Name at 219 and City at 146, |21900 - 21900|
        // = 0. The bound of 250 allows Name to be about two pixels off.
        QVERIFY(qAbs(header->sectionSize(Name) * 100 - header->sectionSize(City) * 150) <= 250);
    }

    // A masked column shows mask characters, in its cells and its tips, and
    // offers no values to filter by.
    const ExportTable t = f.grid->exportTable();
    // A masked column exports null for its cells. The column is found by its caption.
    QCOMPARE(t.rows[0][size_t(t.captions.indexOf("Şehir"))], QVariant());
    // A masked column offers no header drop-down.
    QVERIFY(!f.grid->isHeaderFilterEnabled(City));
    f.grid->setColumnsFillWidth(false);
    // Fill width is turned off so that City can be narrowed to 20 pixels, which cuts its text and
    // brings up a tip.
    f.grid->setColumnWidth(City, 20);
    QToolTip::hideText();
    QVERIFY(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    const QPoint at = view->visualRect(f.cell(0, City)).center();
    QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    // The tip shows eight U+25CF characters instead of the city.
    QCOMPARE(QToolTip::text(), QString(8, QChar(0x25CF)));
}

// QTEST_MAIN creates the application object and runs the slots. The .moc include is needed because
// the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"

/*
 * Tests for the grid component through the API its callers use: cells addressed by row and column,
 * with row 0 as the heading and rows 1 and up as data rows that sit one lower in the model. The
 * tests cover appending rows, reading and writing cells, sorting whole rows, choosing rows by
 * mouse and keyboard, copying, and the flags and roles the model reports. Fixtures build grids
 * shaped like the order tables callers fill. Parameterized suites feed tables of cases, and one
 * suite checks the sort against a plain stable sort by FlexGrid::compareCells. Tests that click or
 * press keys show the grid and wait until it is exposed, because cell geometry exists only once it
 * is laid out.
 */
#include "ui/components/FlexGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using velmora::ui::FlexGrid;

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Reads one column from row 1 to the last row, skipping the heading; a grid with only its heading
// gives an empty list.
QStringList column(const FlexGrid& grid, int col) {
    QStringList texts;
    for (int r = 1; r < grid.Rows(); ++r)
        texts << grid.TextMatrix(r, col);
    return texts;
}

// The model index of a cell, counted as the callers count (row 1 is the first data row).
QModelIndex cellIndex(const FlexGrid& grid, int row, int col) {
    // Row 0, the heading, maps to model row -1, which is an invalid index, so only data rows can
    // be addressed here.
    return grid.model()->index(row - 1, col);
}

// Gives viewport coordinates, which is where QTest sends mouse events; the rect is empty until the
// grid has been shown and laid out.
QPoint cellCentre(const FlexGrid& grid, int row, int col) {
    return grid.visualRect(cellIndex(grid, row, col)).center();
}

// A grid as the previous-orders table builds it: a heading row, then one row per order.
class OrdersGrid : public ::testing::Test {
protected:
    // Column 0 is the fixed column, blank in each row; the numbers keep the leading blank that the
    // callers' texts carry.
    void SetUp() override {
        grid.setCols(4);
        grid.setTextMatrix(0, 0, "");
        grid.setTextMatrix(0, 1, QString::fromUtf8("מספר"));
        grid.setTextMatrix(0, 2, QString::fromUtf8("תאריך"));
        grid.setTextMatrix(0, 3, QString::fromUtf8("קוד"));
        // Each AddItem appends one row after the last, so Rows() goes from 1 to 4 and these orders
        // land in rows 1 to 3.
        grid.AddItem(" \t 99\t05-12-03\t 1");
        grid.AddItem(" \t 123\t20-01-03\t 2");
        grid.AddItem(" \t 7\t05-03-04\t 3");
    }
    FlexGrid grid;
};

TEST_F(OrdersGrid, addItemFillsTheCellsInColumnOrder) {
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(2, 0), " ");
    EXPECT_EQ(grid.TextMatrix(2, 1), " 123");
    EXPECT_EQ(grid.TextMatrix(2, 2), "20-01-03");
    EXPECT_EQ(grid.TextMatrix(2, 3), " 2");
    grid.AddItem("x\ty");             // fewer parts: the rest stays empty
    grid.AddItem("a\tb\tc\td\te\tf"); // more parts than columns: dropped
    // Row 4 comes from "x\ty" and row 5 from the six-part text, so their column 1 holds "y" and
    // "b".
    EXPECT_EQ(column(grid, 1), (QStringList{" 99", " 123", " 7", "y", "b"}));
    // Row 4 had only two parts, so its columns 2 and 3 stay empty; row 5 keeps "d" and loses "e"
    // and "f", and no column is added.
    EXPECT_EQ(grid.TextMatrix(4, 3), "");
    EXPECT_EQ(grid.TextMatrix(5, 3), "d");
    EXPECT_EQ(grid.Cols(), 4);
}

// As numbers, 123 > 99 > 7, so descending gives " 123", " 99", " 7"; compared as text (" 123" < "
// 7" < " 99") descending would give " 99", " 7", " 123" instead.
TEST_F(OrdersGrid, sortingMovesWholeRowsAndLeavesTheHeadingInPlace) {
    grid.setCol(1);
    grid.setSort(FlexGrid::SortDescending);
    EXPECT_EQ(column(grid, 1), (QStringList{" 123", " 99", " 7"}));
    // The codes in column 3 follow their rows (123 has code 2, 99 has 1, 7 has 3), which shows the
    // whole row moved and not just the sorted cell.
    EXPECT_EQ(column(grid, 3), (QStringList{" 2", " 1", " 3"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"20-01-03", "05-12-03", "05-03-04"}));
    EXPECT_EQ(grid.TextMatrix(0, 1), QString::fromUtf8("מספר"));
    EXPECT_EQ(grid.TextMatrix(0, 3), QString::fromUtf8("קוד"));
    EXPECT_EQ(grid.Rows(), 4);

    // Dates sort as plain text, so "05-03-04" comes before "05-12-03", which comes before
    // "20-01-03", whatever the dates they stand for.
    grid.setCol(2);
    grid.setSort(FlexGrid::SortAscending);
    EXPECT_EQ(column(grid, 2), (QStringList{"05-03-04", "05-12-03", "20-01-03"}));
    EXPECT_EQ(column(grid, 3), (QStringList{" 3", " 1", " 2"}));
}

// A key of the caller's: the cells with a key in its order, the others after them in the order
// they had, whichever the direction; whole rows move.
TEST_F(OrdersGrid, aSortByKeyPutsTheCellsWithoutAKeyLast) {
    // Three rows whose date cells have no dd-mm-yy form: "none", an empty cell and "2".
    grid.AddItem(" \t 5\tnone\t 4");
    grid.AddItem(" \t 8\t\t 5");
    grid.AddItem(" \t 9\t2\t 6");
    // The key of «dd-mm-yy» is yymmdd; anything else has none.
    const FlexGrid::CellKey key = [](QStringView cell) -> std::optional<qint64> {
        // An eight-character cell gives yy*10000 + mm*100 + dd; for example "20-01-03" gives
        // 30120, "05-12-03" gives 31205 and "05-03-04" gives 40305. The text "2" gets key 2, and
        // every other cell gets none.
        if (cell.size() != 8)
            return cell == u"2" ? std::optional<qint64>(2) : std::nullopt;
        return cell.sliced(6, 2).toLongLong() * 10000 + cell.sliced(3, 2).toLongLong() * 100 +
               cell.first(2).toLongLong();
    };
    grid.setRow(2);
    grid.setCol(2);
    // Descending by key gives 40305, 31205, 30120 and then 2; "none" and "" follow in the order
    // they were appended.
    grid.sortByKey(FlexGrid::SortDescending, key);
    EXPECT_EQ(column(grid, 2), (QStringList{"05-03-04", "05-12-03", "20-01-03", "2", "none", ""}));
    EXPECT_EQ(column(grid, 3), (QStringList{" 3", " 1", " 2", " 6", " 4", " 5"}));
    EXPECT_EQ(grid.Row(), 2) << "the chosen position stays";
    EXPECT_EQ(grid.TextMatrix(0, 2), QString::fromUtf8("תאריך"));

    // Ascending gives 2, 30120, 31205 and 40305, and the keyless rows stay last instead of moving
    // to the front.
    grid.sortByKey(FlexGrid::SortAscending, key);
    EXPECT_EQ(column(grid, 2), (QStringList{"2", "20-01-03", "05-12-03", "05-03-04", "none", ""}));
    // An order of 0 is neither direction, so the rows stay as the ascending sort left them.
    grid.sortByKey(0, key);
    EXPECT_EQ(column(grid, 2), (QStringList{"2", "20-01-03", "05-12-03", "05-03-04", "none", ""}));
}

// ToolTipRole gives the cell's text only in a column switched on with setColToolTip; other columns
// give an invalid QVariant.
TEST_F(OrdersGrid, aColumnWithTooltipsShowsEachCellWhole) {
    grid.setColToolTip(2, true);
    EXPECT_EQ(grid.model()->data(cellIndex(grid, 2, 2), Qt::ToolTipRole).toString(), "20-01-03");
    EXPECT_FALSE(grid.model()->data(cellIndex(grid, 2, 1), Qt::ToolTipRole).isValid());
    // This row has two parts, so row 4 column 2 is empty, and an empty cell gets no tooltip even
    // in a tooltip column.
    grid.AddItem(" \t 5");
    EXPECT_FALSE(grid.model()->data(cellIndex(grid, 4, 2), Qt::ToolTipRole).isValid()) << "an empty cell";
    grid.setColToolTip(2, false);
    EXPECT_FALSE(grid.model()->data(cellIndex(grid, 2, 2), Qt::ToolTipRole).isValid());
}

// The column starts as " 99", " 123", " 7", which is neither ascending nor descending, so any
// value that sorted would change it. Only the two sort constants reorder the rows.
TEST_F(OrdersGrid, otherSortValuesChangeNothing) {
    grid.setCol(1);
    for (int order : {0, 3, 7, -1})
        grid.setSort(order);
    EXPECT_EQ(column(grid, 1), (QStringList{" 99", " 123", " 7"}));
}

// Clear empties the heading row too, not just the data rows; the row and column counts stay as
// they were.
TEST_F(OrdersGrid, clearEmptiesEveryCellButKeepsTheShape) {
    grid.Clear();
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.Cols(), 4);
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c)
            EXPECT_EQ(grid.TextMatrix(r, c), "") << r << "," << c;
}

// Dropping to one row removes the chosen row 2, so Row() falls back to 0, meaning nothing is
// chosen; the heading survives.
TEST_F(OrdersGrid, rowsOneLeavesOnlyTheHeading) {
    grid.setRow(2);
    grid.setRows(1);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(grid.TextMatrix(0, 2), QString::fromUtf8("תאריך"));
    // After the shrink, the next AddItem fills row 1 again.
    grid.AddItem(" \t 5");
    EXPECT_EQ(grid.TextMatrix(1, 1), " 5");
    EXPECT_EQ(grid.TextMatrix(1, 2), "");
}

// The sort reorders the stored rows, so later changes of shape act on the sorted order and the
// grid is not sorted again.
TEST_F(OrdersGrid, aSortedGridKeepsItsOrderThroughChangesOfShape) {
    grid.setCol(1);
    grid.setSort(FlexGrid::SortAscending); // 7, 99, 123
    // The fifth column is added empty to each existing row without disturbing the sorted order.
    grid.setCols(5);
    EXPECT_EQ(column(grid, 1), (QStringList{" 7", " 99", " 123"}));
    EXPECT_EQ(column(grid, 3), (QStringList{" 3", " 1", " 2"}));
    EXPECT_EQ(column(grid, 4), (QStringList{"", "", ""}));
    grid.setSort(FlexGrid::SortDescending); // 123, 99, 7
    // After the descending sort, setRows(3) keeps rows 1 and 2 (123 and 99) and drops the last
    // row, which holds order 7.
    grid.setRows(3);
    EXPECT_EQ(column(grid, 1), (QStringList{" 123", " 99"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"20-01-03", "05-12-03"}));
    // AddItem appends at the end without sorting again, so order 5 lands after 99; then row 1, now
    // order 123, gets its code overwritten.
    grid.AddItem(" \t 5\t01-01-01\t 4");
    grid.setTextMatrix(1, 3, "changed");
    EXPECT_EQ(column(grid, 3), (QStringList{"changed", " 1", " 4"}));
}

// Writes outside the grid are dropped without growing it, and reads outside give an empty string
// instead of failing.
TEST_F(OrdersGrid, cellsOutsideTheGridReadEmptyAndIgnoreWrites) {
    grid.setTextMatrix(9, 1, "x");
    grid.setTextMatrix(1, 9, "x");
    grid.setTextMatrix(-1, 1, "x");
    EXPECT_EQ(grid.TextMatrix(9, 1), "");
    EXPECT_EQ(grid.TextMatrix(1, -1), "");
    EXPECT_EQ(grid.Rows(), 4);
}

TEST_F(OrdersGrid, theUserChoosesRowsByClickingAndDoubleClicking) {
    grid.resize(400, 300);
    grid.show();
    // The clicks below need real cell rects, and those exist only after the window has been
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_EQ(grid.Row(), 0); // nothing chosen yet
    QSignalSpy doubleClicks(&grid, &FlexGrid::DblClick);

    // A click in a data cell sets Row() to that cell's row, here 3.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 3, 2));
    EXPECT_EQ(grid.Row(), 3);
    // The fixed column chooses its row too.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, 0));
    EXPECT_EQ(grid.Row(), 2);

    const QPoint first = cellCentre(grid, 1, 1);
    // The single click comes first so the double click lands on a row that is already chosen. The
    // spy counts one DblClick, so the single click does not emit it.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_TRUE(grid.viewport()->findChildren<QLineEdit*>().isEmpty()); // no cell editor opened

    // A sort keeps the chosen position; the row there is now another order.
    grid.setCol(1);
    // The position is kept and not the order: row 1 now holds order 123, whose code is " 2".
    grid.setSort(FlexGrid::SortDescending);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.TextMatrix(grid.Row(), 3), " 2");
    EXPECT_EQ(grid.currentIndex().row(), 0); // and the view shows the same position

    // Down moves from the kept position, row 1, to row 2, which shows the view's current index was
    // updated with the sort.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2);
}

// Each data cell is read-only, and only columns 1 and up can be selected. The edit triggers are
// off as well, so no gesture opens an editor.
TEST_F(OrdersGrid, noCellCanBeEditedAndTheFixedColumnIsNotSelectable) {
    for (int r = 1; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c) {
            const Qt::ItemFlags flags = grid.model()->flags(cellIndex(grid, r, c));
            EXPECT_FALSE(flags & Qt::ItemIsEditable);
            EXPECT_EQ(bool(flags & Qt::ItemIsSelectable), c != 0);
        }
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

// The fixed column takes its brushes from the palette's button roles, so it looks like a header;
// data columns return no brush and use the view's default.
TEST_F(OrdersGrid, theFixedColumnIsDrawnLikeAHeading) {
    const auto brush = [&](int col, Qt::ItemDataRole role) {
        return grid.model()->data(cellIndex(grid, 2, col), role).value<QBrush>();
    };
    EXPECT_EQ(brush(0, Qt::BackgroundRole), grid.palette().button());
    EXPECT_EQ(brush(0, Qt::ForegroundRole), grid.palette().buttonText());
    EXPECT_EQ(brush(1, Qt::BackgroundRole).style(), Qt::NoBrush);

    // Changing the palette shows up on the next data() call, so the brush is read at that time and
    // not stored when the cell is filled.
    QPalette palette = grid.palette();
    palette.setColor(QPalette::Button, Qt::darkCyan);
    grid.setPalette(palette);
    EXPECT_EQ(brush(0, Qt::BackgroundRole).color(), QColor(Qt::darkCyan));
}

// Widths are set and read in twips, while columnWidth gives pixels. The numbers fit 15 twips per
// pixel, truncated: 500/15 gives 33, 8000/15 gives 533, and 533*15 reads back as 7995.
TEST(FlexGrid, columnWidthsAreGivenInTwips) {
    FlexGrid grid;
    grid.setCols(2);
    grid.setColWidth(0, 500);
    grid.setColWidth(1, 8000);
    EXPECT_EQ(grid.columnWidth(0), 33);
    EXPECT_EQ(grid.columnWidth(1), 533);
    EXPECT_EQ(grid.ColWidth(1), 7995);
}

// A default grid already has a column 1, because the write to it takes effect. With no data rows,
// the sort has nothing to move and must leave the heading alone.
TEST(FlexGrid, aGridWithOnlyItsHeadingSortsToNothing) {
    FlexGrid grid;
    grid.setTextMatrix(0, 1, "h");
    grid.setCol(1);
    grid.setSort(FlexGrid::SortDescending);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.TextMatrix(0, 1), "h");
}

// ---- Appending rows ----

TEST_F(OrdersGrid, addRowsAppendsAllItsRowsInOneInsertion) {
    // Row 2 is chosen first to check that appending does not move the choice.
    grid.setRow(2);
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    // Three rows: a short one, a full one and an empty one. They follow the same filling rules as
    // AddItem.
    grid.AddRows({{" ", " 8"}, {" ", " 9", "01-01-05", " 4"}, {}});
    ASSERT_EQ(inserted.count(), 1);
    // rowsInserted carries the parent, the first row and the last row. The three data rows already
    // there are model rows 0 to 2, so the new ones are 3 to 5.
    EXPECT_EQ(inserted[0][1].toInt(), 3); // first and last model row: after the three there were
    EXPECT_EQ(inserted[0][2].toInt(), 5);
    EXPECT_EQ(grid.Rows(), 7);
    EXPECT_EQ(column(grid, 1), (QStringList{" 99", " 123", " 7", " 8", " 9", ""}));
    EXPECT_EQ(column(grid, 2), (QStringList{"05-12-03", "20-01-03", "05-03-04", "", "01-01-05", ""}));
    EXPECT_EQ(grid.Row(), 2); // the chosen row stays chosen

    // An empty list inserts nothing, so no rowsInserted is emitted and the count stays at one.
    grid.AddRows({});
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(grid.Rows(), 7);
}

// The flat list is cut into rows of Cols() cells: ten cells in four columns give two full rows and
// a third row with two cells.
TEST_F(OrdersGrid, addRowCellsMovesRowsGivenCellAfterCellInOneInsertion) {
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    // Two whole rows of four cells and a short third one.
    std::vector<QString> cells{" ", " 8", "01-01-05", " 4", " ", " 100", "02-01-05", " 5", " ", " 9"};
    grid.AddRowCells(std::move(cells));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(grid.Rows(), 7);
    EXPECT_EQ(column(grid, 1), (QStringList{" 99", " 123", " 7", " 8", " 100", " 9"}));
    EXPECT_EQ(column(grid, 3), (QStringList{" 1", " 2", " 3", " 4", " 5", ""}));
    grid.setCol(1);
    grid.setSort(FlexGrid::SortDescending);
    // Descending on column 1 as numbers gives 123, 100, 99, 9, 8, 7, so the codes read 2, 5, 1,
    // empty, 4, 3.
    EXPECT_EQ(column(grid, 3), (QStringList{" 2", " 5", " 1", "", " 4", " 3"}));

    // An empty cell list inserts no row, like an empty AddRows.
    grid.AddRowCells({});
    EXPECT_EQ(inserted.count(), 1);
}

// A row's parts and the cells they fill in a grid of four columns.
struct RowPartsCase {
    std::string name;
    QStringList parts;
    QStringList cells;
};

// Lets gtest print a case by its name in failure output instead of dumping its bytes.
void PrintTo(const RowPartsCase& c, std::ostream* os) {
    *os << c.name;
}

// SetUp appends one row, so each case's row becomes row 2 and Rows() becomes 3.
class RowParts : public ::testing::TestWithParam<RowPartsCase> {
protected:
    void SetUp() override {
        grid.setCols(4);
        grid.AddItem("first\trow");
    }
    // Reads every column of the last row, so missing parts show up as empty strings in the
    // comparison.
    QStringList lastRow() const {
        QStringList cells;
        for (int c = 0; c < grid.Cols(); ++c)
            cells << grid.TextMatrix(grid.Rows() - 1, c);
        return cells;
    }
    FlexGrid grid;
};

// The case's parts go in as a one-row list, so AddRows and AddItem are held to the same table of
// expected cells.
TEST_P(RowParts, addRowsFillsTheColumnsInOrder) {
    grid.AddRows({GetParam().parts});
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(lastRow(), GetParam().cells);
}

// AddItem takes the same parts joined by TABs.
TEST_P(RowParts, addItemFollowsTheSameRules) {
    grid.AddItem(GetParam().parts.join(QLatin1Char('\t')));
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(lastRow(), GetParam().cells);
}

// The lambda names each instantiated test after its case; gtest accepts only letters, digits and
// underscores in such names.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowParts,
    ::testing::Values(RowPartsCase{"onePartPerColumn",
                                   {" ", " 12345", "05-03-04", QString::fromUtf8("דפוס כהן kod012")},
                                   {" ", " 12345", "05-03-04", QString::fromUtf8("דפוס כהן kod012")}},
                      RowPartsCase{"missingPartsStayEmpty", {" ", " 12"}, {" ", " 12", "", ""}},
                      RowPartsCase{"emptyPartsKeepTheirColumns", {"", "", "x"}, {"", "", "x", ""}},
                      RowPartsCase{"partsBeyondTheLastColumnAreDropped",
                                   {"a", "b", "c", "d", "e", "f"},
                                   {"a", "b", "c", "d"}},
                      RowPartsCase{"noPartsGiveAnEmptyRow", {}, {"", "", "", ""}}),
    [](const ::testing::TestParamInfo<RowPartsCase>& p) { return p.param.name; });

// ---- The keyboard ----

// A grid taller than its window, shown, so that a page is fewer rows than the grid has.
class ShownGrid : public ::testing::Test {
protected:
    // One hundred rows in a 300 by 200 window, so the grid can scroll and a page holds fewer rows
    // than the grid has.
    void SetUp() override {
        grid.setCols(3);
        for (int i = 1; i <= kRows; ++i)
            grid.AddItem(" \t" + QString::number(i) + "\tx");
        grid.resize(300, 200);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // The rows one Page Up or Page Down moves.
    int page() const { return grid.viewport()->height() / grid.rowHeight(0); }

    // Also the last row that Down and Ctrl+End are expected to reach.
    static constexpr int kRows = 100;
    FlexGrid grid;
};

struct KeyMoveCase {
    std::string name;
    int from; // the row chosen before the key, 0 for none
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int to;        // the row chosen after it ...
    int pages = 0; // ... give or take this many pages
};

void PrintTo(const KeyMoveCase& c, std::ostream* os) {
    *os << c.name;
}

// Combines the shown grid with a parameter, so each key case runs on a fresh grid of 100 rows.
class KeyMove : public ShownGrid, public ::testing::WithParamInterface<KeyMoveCase> {};

// The expected row is to + pages * page(). For example, with a page of p rows, Page Down from row
// 50 must reach row 50 + p.
TEST_P(KeyMove, movesTheChosenRow) {
    const KeyMoveCase& c = GetParam();
    // setRow(0) stands for starting with no row chosen.
    grid.setRow(c.from);
    QTest::keyClick(&grid, c.key, c.modifiers);
    EXPECT_EQ(grid.Row(), c.to + c.pages * page());
    // The view's current index must be one lower than Row(), because the heading row is not a
    // model row.
    EXPECT_EQ(grid.currentIndex().row(), grid.Row() - 1); // the view shows the same row
}

// The cases that stop at the first or last row start within two rows of it, so they assume a page
// is longer than two rows.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMove,
    ::testing::Values(KeyMoveCase{"downFromNothingChoosesTheFirstRow", 0, Qt::Key_Down, {}, 1},
                      KeyMoveCase{"down", 5, Qt::Key_Down, {}, 6}, KeyMoveCase{"up", 5, Qt::Key_Up, {}, 4},
                      KeyMoveCase{"upStaysOnTheFirstRow", 1, Qt::Key_Up, {}, 1},
                      KeyMoveCase{"downStaysOnTheLastRow", 100, Qt::Key_Down, {}, 100},
                      KeyMoveCase{"pageDownFromTheTop", 1, Qt::Key_PageDown, {}, 1, 1},
                      KeyMoveCase{"pageDown", 50, Qt::Key_PageDown, {}, 50, 1},
                      KeyMoveCase{"pageUp", 50, Qt::Key_PageUp, {}, 50, -1},
                      KeyMoveCase{"pageUpStopsAtTheFirstRow", 3, Qt::Key_PageUp, {}, 1},
                      KeyMoveCase{"pageDownStopsAtTheLastRow", 98, Qt::Key_PageDown, {}, 100},
                      KeyMoveCase{"ctrlHome", 50, Qt::Key_Home, Qt::ControlModifier, 1},
                      KeyMoveCase{"ctrlEnd", 50, Qt::Key_End, Qt::ControlModifier, 100}),
    [](const ::testing::TestParamInfo<KeyMoveCase>& p) { return p.param.name; });

// A focus-in sent directly with a tab reason must not make the view pick a current index, as a
// view otherwise might.
TEST_F(ShownGrid, theFocusArrivingChoosesNothing) {
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&grid, &focusIn);
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_FALSE(grid.currentIndex().isValid());
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
}

// Copy puts the text of the chosen cell, at Row() and Col(), on the clipboard; with no chosen row
// the clipboard is left as it was.
TEST_F(ShownGrid, ctrlCCopiesTheCurrentCell) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    QTest::keySequence(&grid, QKeySequence::Copy);
    EXPECT_EQ(clipboard->text(), "before"); // nothing chosen, nothing copied

    // Row 7, column 2 holds "x", as every row does in column 2.
    grid.setRow(7);
    grid.setCol(2);
    QTest::keySequence(&grid, QKeySequence::Copy);
    EXPECT_EQ(clipboard->text(), "x");

    // The click chooses row 3 and also column 1, so after Down the copy reads row 4's number, "4",
    // and not "x".
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 3, 1));
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keySequence(&grid, QKeySequence::Copy);
    EXPECT_EQ(clipboard->text(), "4");
}

// Enter on the chosen row is the grid's "act on this row"; without a chosen row it does nothing.
TEST_F(ShownGrid, enterOnTheChosenRowRaisesKeyEnter) {
    // Return and keypad Enter each emit KeyEnter once when a row is chosen.
    QSignalSpy entered(&grid, &FlexGrid::KeyEnter);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(entered.count(), 0) << "no row chosen yet";

    grid.setRow(7);
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(entered.count(), 2);
    EXPECT_EQ(grid.Row(), 7) << "Enter does not move the chosen row";
}

// ---- The comparison of the sort ----

struct SortCase {
    std::string name;
    QStringList cells;
    int order;
    QStringList expected;
};

void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.name;
}

class SortOrder : public ::testing::TestWithParam<SortCase> {};

// Each row carries its number in column 0 and "keep" plus that number in column 2, so the loop
// below can tell whether a sorted row still holds its own cells.
TEST_P(SortOrder, sortsTheColumn) {
    FlexGrid grid;
    grid.setCols(3);
    int n = 0;
    for (const QString& cell : GetParam().cells) {
        ++n;
        grid.AddItem(QString::number(n) + "\t" + cell + "\tkeep " + QString::number(n));
    }
    grid.setCol(1);
    grid.setSort(GetParam().order);
    EXPECT_EQ(column(grid, 1), GetParam().expected);
    // Whole rows moved: each row still carries its own number and companion cell.
    for (int r = 1; r < grid.Rows(); ++r)
        EXPECT_EQ(grid.TextMatrix(r, 2), "keep " + grid.TextMatrix(r, 0));
}

// Short names for the two sort constants, used in the case tables.
constexpr int kAsc = FlexGrid::SortAscending;
constexpr int kDesc = FlexGrid::SortDescending;

// The cases show the rules: cells that read as numbers (with a sign, a decimal point, or blanks
// around them) compare by value. Any other cell compares by UTF-16 code units, so a blank sorts
// before letters, capitals before small letters, and Hebrew after Latin. The long-number case
// expects the order by value, 1.2e16 < 1.2e17 < 1.2e18, which differs from their text order.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortOrder,
    ::testing::Values(
        SortCase{"numbersWithLeadingBlankAscending", {" 123", " 99", " 7"}, kAsc, {" 7", " 99", " 123"}},
        SortCase{"numbersDescending", {" 7", " 12", " 100"}, kDesc, {" 100", " 12", " 7"}},
        SortCase{"signsAndDecimals", {"3.5", "-5", " 3", "+4", ".5"}, kAsc, {"-5", ".5", " 3", "3.5", "+4"}},
        SortCase{"numberWithTrailingBlank", {" 137 ", " 20"}, kAsc, {" 20", " 137 "}},
        SortCase{"datesAreText",
                 {"05-12-03", "20-01-03", "05-03-04"},
                 kDesc,
                 {"20-01-03", "05-12-03", "05-03-04"}},
        SortCase{
            "letterCaseCounts", {"beta", "Alpha", "alpha", "Beta"}, kAsc, {"Alpha", "Beta", "alpha", "beta"}},
        SortCase{
            "aLeadingBlankSortsFirst", {"Haifa", "Ashdod", " Haifa"}, kAsc, {" Haifa", "Ashdod", "Haifa"}},
        SortCase{"hebrewAfterLatin",
                 {QString::fromUtf8("תל אביב"), "Haifa", QString::fromUtf8("אשדוד")},
                 kAsc,
                 {"Haifa", QString::fromUtf8("אשדוד"), QString::fromUtf8("תל אביב")}},
        SortCase{"numbersAgainstTextCompareAsText", {"abc", " 5", "10"}, kAsc, {" 5", "10", "abc"}},
        SortCase{"emptyCellsFirstAscending", {"b", "", "a"}, kAsc, {"", "a", "b"}},
        SortCase{"longNumbers",
                 {"1234567890123456789", "123456789012345679", "12345678901234567.5"},
                 kAsc,
                 {"12345678901234567.5", "123456789012345679", "1234567890123456789"}},
        SortCase{"notQuiteNumbers", {"1e3", " 12 3", "12", "1-2"}, kAsc, {" 12 3", "1-2", "12", "1e3"}}),
    [](const ::testing::TestParamInfo<SortCase>& p) { return p.param.name; });

// ---- Sorting a search's rows ----

// Rows as the previous-orders search appends them: a blank fixed cell, the order number, the
// date, the shop, the project, the account and the shop's code.
const QList<QStringList>& searchRows() {
    // Built once and returned by reference, because the tests look rows up in it after sorting.
    static const QList<QStringList> rows = {
        {" ", " 120", "05-03-04", QString::fromUtf8("דפוס כהן kod012"), QString::fromUtf8("מגדל"),
         QString::fromUtf8("חשבון א"), " 98765"},
        {" ", " 99", "20-01-03", QString::fromUtf8("אור kod007"), QString::fromUtf8("גשר"),
         QString::fromUtf8("חשבון ב"), " 1001"},
        {" ", " 1005", "05-12-03", QString::fromUtf8("דפוס כהן kod003"), QString::fromUtf8("מגדל"),
         QString::fromUtf8("חשבון א"), " 55"},
        {" ", " 7", "05-03-04", "Alpha kod100", QString::fromUtf8("בית ספר"), QString::fromUtf8("חשבון ג"),
         " 98765"},
        {" ", " 450", "11-11-02", QString::fromUtf8("אור kod007"), QString::fromUtf8("אגם"),
         QString::fromUtf8("חשבון ב"), " 300"},
    };
    return rows;
}

struct SearchSortCase {
    std::string name;
    int col;
    int order;
    QStringList orderNumbers; // column 1 after the sort
};

void PrintTo(const SearchSortCase& c, std::ostream* os) {
    *os << c.name;
}

// Seven columns hold each search row whole.
class SearchSort : public ::testing::TestWithParam<SearchSortCase> {
protected:
    void SetUp() override {
        grid.setCols(7);
        grid.AddRows(searchRows());
    }
    QStringList row(int r) const {
        QStringList cells;
        for (int c = 0; c < grid.Cols(); ++c)
            cells << grid.TextMatrix(r, c);
        return cells;
    }
    FlexGrid grid;
};

// Order numbers are unique, so each sorted row is found in the source by column 1 and compared
// cell for cell, which checks that whole rows moved.
TEST_P(SearchSort, sortsTheAppendedRowsAsWholeRows) {
    const SearchSortCase& c = GetParam();
    // Row 2 is chosen before the sort so the checks after it can see that the position, not the
    // order, is kept.
    grid.setRow(2);
    grid.setCol(c.col);
    grid.setSort(c.order);
    EXPECT_EQ(column(grid, 1), c.orderNumbers);
    for (int r = 1; r < grid.Rows(); ++r) {
        const auto original =
            std::find_if(searchRows().begin(), searchRows().end(),
                         [&](const QStringList& s) { return s[1] == grid.TextMatrix(r, 1); });
        ASSERT_NE(original, searchRows().end());
        EXPECT_EQ(row(r), *original) << "row " << r;
    }
    // The chosen position stays chosen, in the view too.
    EXPECT_EQ(grid.Row(), 2);
    // The view's current index and its single selected row both stay at model row 1, the kept
    // position.
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.selectionModel()->selectedRows(1).size(), 1);
    EXPECT_EQ(grid.selectionModel()->selectedRows(1).value(0).row(), 1);
}

// Ties keep the order the rows were appended. Orders 120 and 7 share a date, so they stay in that
// order ascending. The two rows with code 98765 (120, then 7) come first descending, still in that
// order. The two shops with the same text (99, then 450) also keep theirs.
INSTANTIATE_TEST_SUITE_P(
    Columns, SearchSort,
    ::testing::Values(
        SearchSortCase{"orderNumbersAscending", 1, kAsc, {" 7", " 99", " 120", " 450", " 1005"}},
        SearchSortCase{"orderNumbersDescending", 1, kDesc, {" 1005", " 450", " 120", " 99", " 7"}},
        SearchSortCase{"datesAsTextEqualOnesKeepTheirOrder", 2, kAsc, {" 120", " 7", " 1005", " 450", " 99"}},
        SearchSortCase{"datesDescending", 2, kDesc, {" 99", " 450", " 1005", " 120", " 7"}},
        SearchSortCase{"shopsLatinBeforeHebrew", 3, kAsc, {" 7", " 99", " 450", " 1005", " 120"}},
        SearchSortCase{"projects", 4, kAsc, {" 450", " 7", " 99", " 120", " 1005"}},
        SearchSortCase{
            "codesDescendingEqualOnesKeepTheirOrder", 6, kDesc, {" 120", " 7", " 99", " 450", " 1005"}}),
    [](const ::testing::TestParamInfo<SearchSortCase>& p) { return p.param.name; });

// ---- The sort against its comparison ----

// Columns whose cells the comparison orders consistently (texts only, numbers only, or numbers
// that all come before the texts), so that a plain stable sort by FlexGrid::compareCells tells
// the order a grid must reach. The texts press on the places where a sort could cut corners:
// long shared beginnings, texts that begin other texts, repeats, case, blanks, and code units
// from the whole UTF-16 range.
QStringList sharedBeginnings() {
    // Every prefix of one word, from empty to whole, so texts that begin other texts meet in the
    // sort.
    const QString word = QString::fromUtf8("דפוס אור kod0123456789 אבגד");
    QStringList texts;
    for (int length = 0; length <= word.size(); ++length)
        texts << word.left(length);
    for (int at = 0; at < word.size(); ++at) {
        QString changed = word;
        // Each position is raised by one code unit and then lowered by two from there, which gives
        // one copy one higher and one copy one lower than the word at that position.
        changed[at] = QChar(changed[at].unicode() + 1);
        texts << changed;
        changed[at] = QChar(changed[at].unicode() - 2);
        texts << changed;
    }
    // Repeats of the word and of one prefix, a null QString, and an upper-case copy that differs
    // only in its Latin letters.
    texts << word << word.left(9) << QString() << word.toUpper();
    return texts;
}

// Every seventh code unit from 0x20 up to 0x3FF, each alone and followed by a letter from a to e.
// For example, 0x20 gives " c" and " ".
QStringList wideAlphabet() {
    QStringList texts;
    for (char16_t unit = 0x20; unit < 0x400; unit += 7) {
        // A lone digit would put a number among texts, and such a column has no consistent order
        // for the stable sort below to reproduce.
        if (unit >= u'0' && unit <= u'9')
            continue; // a digit alone is a number
        texts << QString(QChar(unit)) + QChar(u'a' + unit % 5) << QString(QChar(unit));
    }
    // One character stored as two UTF-16 code units. Both units lie below 0xE000, so here the
    // order by code units and the order by code points disagree.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    texts << astral << QString(QChar(0xFFFD)) << QString(QChar(0xE000)) << QString(QChar(u'\0'))
          << QString(2, QChar(u'\0')) << QString(QChar(0xFFFF)) << "a" + astral
          << "a" + QString(QChar(0xFFFD)) << QString::fromUtf8("שלום") << QString::fromUtf8("שלום ")
          << "Shalom"
          << "shalom";
    return texts;
}

// Long texts that agree far into them.
QStringList longTexts() {
    // The base cycles through a to g over 1500 characters; at 1023, 1030 and 1499 it already holds
    // 'b', so those three copies equal the base and add repeats.
    QString base;
    for (int i = 0; i < 1500; ++i)
        base += QChar(u'a' + i % 7);
    QStringList texts;
    for (const int at : {0, 9, 1023, 1024, 1030, 1499}) {
        QString changed = base;
        changed[at] = QChar(u'b');
        texts << changed;
    }
    // More repeats of the base, the base lengthened by one, and prefixes of 1100 and 1024
    // characters.
    texts << base << base + "x" << base << base.left(1100) << base + "a" << base.left(1024) << base;
    return texts;
}

// Several spellings of the same value (7, 007, 7.0, with or without blanks; 0 and -0; .5 and 0.5),
// so ties and their order are exercised, along with nineteen-digit integers.
QStringList numbersOnly() {
    return {" 7",
            "7",
            "007",
            " 7 ",
            "7.0",
            "-3",
            "+3",
            " 12",
            "1234567890123456789",
            "123456789012345679",
            "0.5",
            ".5",
            "-0",
            "0",
            " 99",
            "100",
            "-12.25",
            "3",
            "12"};
}

// Each number starts with a blank, and the texts include repeats of "abc" and " 12".
QStringList numbersThenTexts() {
    return {" 5",   "Zeta", " 12", "abc", " -3", "abd", " 007", " 7", "ab", QString::fromUtf8("אור"),
            " 5.5", "abc",  " 12"};
}

// The function builds the column only when the test runs, so each parameter stays small to copy
// and print.
struct OracleCase {
    std::string name;
    QStringList (*cells)();
};

void PrintTo(const OracleCase& c, std::ostream* os) {
    *os << c.name;
}

// Each of the five columns is run in both directions.
class SortAgainstComparison : public ::testing::TestWithParam<std::tuple<OracleCase, int>> {
protected:
    // The ids of the rows, column 0, in the order a stable sort by compareCells gives.
    static QStringList expectedIds(QList<QStringList> rows, int order) {
        // For equal cells neither c < 0 nor c > 0 holds, so std::stable_sort keeps their input
        // order in both directions. The rows are taken by value, so the caller's list is left
        // unsorted.
        std::stable_sort(rows.begin(), rows.end(), [&](const QStringList& a, const QStringList& b) {
            const int c = FlexGrid::compareCells(a[1], b[1]);
            return order == FlexGrid::SortAscending ? c < 0 : c > 0;
        });
        QStringList ids;
        for (const QStringList& row : rows)
            ids << row[0];
        return ids;
    }
};

TEST_P(SortAgainstComparison, reachesTheOrderOfAStableSortByTheComparison) {
    const auto& [oracle, order] = GetParam();
    const QStringList cells = oracle.cells();
    // Column 2 holds another order of the rows to sort by first.
    QList<QStringList> rows;
    for (int i = 0; i < cells.size(); ++i)
        rows.append({QString::number(i), cells[i], QString::number(i * 37 % 11)});
    FlexGrid grid;
    grid.setCols(3);
    grid.AddRows(rows);
    // Reads the three columns of each data row, so whole rows can be compared after a sort.
    const auto gridRows = [&grid] {
        QList<QStringList> texts;
        for (int r = 1; r < grid.Rows(); ++r)
            texts.append({grid.TextMatrix(r, 0), grid.TextMatrix(r, 1), grid.TextMatrix(r, 2)});
        return texts;
    };

    grid.setCol(1);
    grid.setSort(order);
    EXPECT_EQ(column(grid, 0), expectedIds(rows, order));
    for (const QStringList& row : gridRows())
        EXPECT_EQ(row, rows[row[0].toInt()]); // whole rows moved

    // Sorted by another column and then by this one again, equal cells keep the other order.
    grid.setCol(2);
    grid.setSort(FlexGrid::SortDescending);
    const QList<QStringList> byOther = gridRows();
    // What the view holds on to follows its rows.
    std::vector<QPersistentModelIndex> held;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        held.emplace_back(grid.model()->index(r, 0));
    grid.setCol(1);
    grid.setSort(order);
    EXPECT_EQ(column(grid, 0), expectedIds(byOther, order));
    for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(held[i].data().toString(), byOther[static_cast<qsizetype>(i)][0]);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, SortAgainstComparison,
    ::testing::Combine(::testing::Values(OracleCase{"sharedBeginnings", sharedBeginnings},
                                         OracleCase{"wideAlphabet", wideAlphabet},
                                         OracleCase{"longTexts", longTexts},
                                         OracleCase{"numbersOnly", numbersOnly},
                                         OracleCase{"numbersThenTexts", numbersThenTexts}),
                       ::testing::Values(kAsc, kDesc)),
    [](const ::testing::TestParamInfo<std::tuple<OracleCase, int>>& p) {
        // Appends the direction to the case name, so the ten tests have distinct names.
        return std::get<0>(p.param).name + (std::get<1>(p.param) == kAsc ? "Ascending" : "Descending");
    });

// Equal keys keep their order, ascending and descending alike.
TEST(FlexGrid, theSortIsStable) {
    // Sorted ascending, the two "a" rows (2, 4) come before the two "x" rows (1, 3). Descending
    // gives 1, 3, 2, 4 and not the reverse, 3, 1, 4, 2, because rows with equal cells keep their
    // order in both directions.
    FlexGrid grid;
    grid.setCols(2);
    for (const char* row : {"1\tx", "2\ta", "3\tx", "4\ta"})
        grid.AddItem(row);
    grid.setCol(1);
    grid.setSort(FlexGrid::SortAscending);
    EXPECT_EQ(column(grid, 0), (QStringList{"2", "4", "1", "3"}));
    grid.setSort(FlexGrid::SortDescending);
    EXPECT_EQ(column(grid, 0), (QStringList{"1", "3", "2", "4"}));
}

// Numbers and texts mixed in one column give no consistent order (9 < 10 as numbers, but
// "10" < "1a" < "9" as text); the sort must still keep every row.
TEST(FlexGrid, aMixedColumnLosesNoRow) {
    // Every third cell is a bare number from 0 to 16; the rest are a number followed by "a", which
    // is text.
    FlexGrid grid;
    grid.setCols(2);
    QStringList cells;
    for (int i = 0; i < 200; ++i)
        cells << (i % 3 == 0 ? QString::number(i % 17) : QString::number(i % 13) + "a");
    for (const QString& cell : cells)
        grid.AddItem("\t" + cell);
    grid.setCol(1);
    grid.setSort(FlexGrid::SortDescending);
    QStringList after = column(grid, 1);
    // Only the multiset is compared: both lists are put in QString order, so any row lost or
    // duplicated by the grid's sort shows up.
    std::sort(after.begin(), after.end());
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(after, cells);
}

} // namespace

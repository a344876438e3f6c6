/*
 * Tests the previous-orders table window (tavla), opened from an account search over a journal in
 * a temporary data directory. SetUp writes one journal record per order, plus a page file and a
 * heading file, through put. It then runs the search through a WindowRegistry and opens the table
 * from that registry. Each test drives the date-sort button, grid rows or the heading row. It then
 * checks the grid's text, how often the viewer launcher ran, the recorded message boxes and the
 * order document that was written.
 */
#include "data/Cp1255.h"
#include "data/Journal.h"
#include "order/OrderDocument.h"
#include "platform/ProgramLauncher.h"
#include "ui/CaptionButton.h"
#include "ui/HistorySearch.h"
#include "ui/WindowRegistry.h"
#include "ui/components/DialogHooks.h"
#include "ui/components/FlexGrid.h"
#include "ui/windows/tavla.h"

#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Qt::Literals::StringLiterals;
namespace ui = velmora::ui;
using velmora::ui::DialogHooks;
using velmora::ui::FlexGrid;

// Lets gtest print QString values in failure messages as quoted UTF-8 text instead of raw bytes.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Orders 1, 3 and 5 use this entry, and the tooltip test requires it to be wider than the shop
// column.
const QString kLongShop = u"דפוס הצפון - שד' הנשיא 12 חיפה kod042"_s;

// The number goes into journal slot 1 as it stands, while the date and the shop are converted to
// Cp1255 before they are stored.
struct Order {
    const char* number;
    QString date;
    QString shop;
};

// Orders across months and years, and one whose date was typed as a word.
const QList<Order> kOrders{
    {" 501", u"03-01-25"_s, kLongShop},               // 1
    {" 502", u"28-12-24"_s, u"Print House kod012"_s}, // 2
    {" 503", u"15-06-24"_s, kLongShop},               // 3
    {" 504", u"01-02-25"_s, u"Print House kod012"_s}, // 4
    {" 505", u"אתמול"_s, kLongShop},                  // 5
};

// The previous-orders table of an account search over a journal of those orders. The document
// viewer is a launcher that records what it was asked to show; message boxes are recorded.
class TableWindow : public ::testing::Test {
protected:
    // The launcher's first callback counts viewer starts and reports success, and its second
    // always returns false; tests only count the first.
    void SetUp() override {
        context.dataDir = velmora::data::DataDir(m_dir.path());
        context.viewer = QStringLiteral("/opt/viewer/show-html");
        context.launcher = velmora::platform::ProgramLauncher(
            [this](const QString&, const QStringList&) {
                ++viewerStarts;
                return true;
            },
            [](const QString&, const QString&) { return false; });
        // Every record has the same account, "Acme Ltd", so the account search finds all five
        // orders.
        QByteArray journal;
        for (const Order& o : kOrders) {
            velmora::data::JournalRecord record;
            record.slot(1) = o.number;
            record.slot(2) = velmora::data::toCp1255(o.date);
            record.slot(3) = "Acme Ltd";
            record.slot(4) = "Tower A";
            record.slot(5) = velmora::data::toCp1255(o.shop);
            record.slot(13) = "plan.plt";
            journal += velmora::data::encodeJournalRecord(record);
        }
        put("vlt.dat", journal);
        // Written beside the journal in the same temporary directory that the data dir points at.
        put("sbl.htm", "<html><head></head>\r\n<body>\r\n<!-- 140561 -->\r\n<p>###01</p>\r\n");
        put("korok.txt", "<h2>order</h2>\r\n");

        registry = std::make_unique<ui::WindowRegistry>(context);
        // The search must run before open<tavla>, so that the table opened from the registry holds
        // its results.
        ui::findPreviousOrders(*registry, nullptr, velmora::history::SearchKey::Account, u"Acme Ltd"_s);
        table = &registry->open<ui::tavla>();
        // The tests click at cell positions taken from visualRect, which need a shown, laid-out
        // grid.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
        // One heading row plus one row per order: 1 + 5 = 6.
        ASSERT_EQ(table->MSFlexGrid1->Rows(), 6);
    }

    // TearDown runs before the members are destroyed, so the windows close and deferred deletes
    // are flushed while the temporary directory still exists.
    void TearDown() override {
        registry.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Truncate means that writing a name again replaces the file's earlier content.
    void put(const QString& name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Returns empty bytes when the document file can't be opened, so a contains check fails and
    // prints an empty document.
    QByteArray document() const {
        QFile file(velmora::order::documentPath(context.dataDir));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Starts at row 1 to skip the heading row; with five orders this gives five texts.
    QStringList column(int col) const {
        QStringList texts;
        for (int r = 1; r < table->MSFlexGrid1->Rows(); ++r)
            texts.append(table->MSFlexGrid1->TextMatrix(r, col));
        return texts;
    }
    // Grid rows count the heading as row 0, but the model's first index is the first order, hence
    // row - 1: cellCentre(3, 2) uses model row 2.
    QPoint cellCentre(int row, int col) const {
        return table->MSFlexGrid1->visualRect(table->MSFlexGrid1->model()->index(row - 1, col)).center();
    }

    // Held for the fixture's lifetime, so message boxes shown during a test appear in
    // shownMessages.
    DialogHooks::Scope hooks;
    ui::WindowContext context;
    int viewerStarts = 0;
    std::unique_ptr<ui::WindowRegistry> registry;
    // Points into a window the registry opened; it is valid only until registry.reset().
    ui::tavla* table = nullptr;

private:
    QTemporaryDir m_dir;
};

// By the day each date names, newest first; the date typed as a word goes last. Pressing the
// button again sorts the same way.
TEST_F(TableWindow, theDateSortPutsTheNewestOrderFirst) {
    // The second press must give the same order and not reverse it.
    for (int press = 0; press < 2; ++press) {
        QTest::mouseClick(table->Command4, Qt::LeftButton);
        // Dates are read as dd-MM-yy: 01-02-25 is February 2025, then 03-01-25 (January 2025),
        // 28-12-24 and 15-06-24.
        EXPECT_EQ(column(2), (QStringList{"01-02-25", "03-01-25", "28-12-24", "15-06-24", u"אתמול"_s}));
        // Column 6 holds each order's place in the journal, so it moving with the dates proves
        // that whole rows are reordered.
        EXPECT_EQ(column(6), (QStringList{" 4", " 1", " 2", " 3", " 5"})) << "whole rows move";
        // After sorting, the current column is the date column.
        EXPECT_EQ(table->MSFlexGrid1->Col(), 2);
    }
}

// Enter or a double click on an order's row shows that order, as "Show, print and save" does.
struct ShowCase {
    std::string name;
    std::function<void(FlexGrid*, QPoint)> act; // on the grid, at the centre of row 3's cell
};

// Names each case in gtest output by its name field.
void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.name;
}

class ShowFromTheRow : public TableWindow, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowFromTheRow, showsTheOrderOfTheRow) {
    FlexGrid* grid = table->MSFlexGrid1;
    // Sorting first makes row 3 differ from the journal order: unsorted, row 3 would be order 503.
    QTest::mouseClick(table->Command4, Qt::LeftButton); // 4, 1, 2, 3, 5: row 3 is order « 502»
    GetParam().act(grid, cellCentre(3, 2));
    // Fails if no viewer start comes within 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewerStarts > 0; }, 5000));
    EXPECT_EQ(viewerStarts, 1);
    EXPECT_TRUE(DialogHooks::shownMessages().isEmpty())
        << DialogHooks::shownMessages().join(u'\n').toStdString();
    // The document holds the order number between the Unicode isolate marks U+2068 and U+2069, on
    // a line of its own.
    EXPECT_TRUE(document().contains("\r\n&#x2068; 502&#x2069;\r\n")) << document().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ShowFromTheRow,
    ::testing::Values(ShowCase{"enter",
                               [](FlexGrid* grid, QPoint at) {
                                   // The click chooses the row, so that Enter then applies to it.
                                   QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                                   QTest::keyClick(grid, Qt::Key_Return);
                               }},
                      ShowCase{"keypadEnter",
                               [](FlexGrid* grid, QPoint at) {
                                   QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                                   // Keypad Enter arrives as Key_Enter with KeypadModifier, not as
                                   // Key_Return.
                                   QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
                               }},
                      ShowCase{"doubleClick",
                               [](FlexGrid* grid, QPoint at) {
                                   // The first click of the two, then the second.
                                   QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                                   QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
                               }}),
    [](const auto& tc) { return tc.param.name; });

// Enter before a row is chosen and a double click on the heading row show nothing and say nothing.
TEST_F(TableWindow, theHeadingRowShowsNothing) {
    FlexGrid* grid = table->MSFlexGrid1;
    // Focus is given without a click, so Return comes while no row is chosen.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QHeaderView* heading = grid->horizontalHeader();
    // Clicks land 5 pixels inside the left edge of header section 2, at half the header's height.
    QTest::mouseClick(heading->viewport(), Qt::LeftButton, {},
                      QPoint(heading->sectionViewportPosition(2) + 5, heading->height() / 2));
    QTest::mouseDClick(heading->viewport(), Qt::LeftButton, {},
                       QPoint(heading->sectionViewportPosition(2) + 5, heading->height() / 2));
    // A short wait lets any queued reaction to the keys and clicks run before the counts are
    // checked.
    QTest::qWait(50);
    EXPECT_EQ(viewerStarts, 0);
    EXPECT_TRUE(DialogHooks::shownMessages().isEmpty())
        << DialogHooks::shownMessages().join(u'\n').toStdString();
    // Neither the key nor the heading clicks moved the current row off the heading row.
    EXPECT_EQ(grid->Row(), 0);
}

// A shop's entry is longer than its column: pointing at the cell shows the whole entry.
TEST_F(TableWindow, theShopCellShowsTheWholeEntryAsItsTooltip) {
    FlexGrid* grid = table->MSFlexGrid1;
    ASSERT_EQ(grid->TextMatrix(1, 3), kLongShop);
    // A precondition: if the entry fitted its column, the tooltip would prove nothing.
    ASSERT_GT(grid->fontMetrics().horizontalAdvance(kLongShop), grid->columnWidth(3)) << "the entry is cut";
    const QPoint at = cellCentre(1, 3);
    // Sending the help event directly avoids hovering and waiting for the tooltip delay.
    QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(grid->viewport(), &help);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text(), kLongShop);
    // Hidden so that the tooltip does not stay visible into the next test.
    QToolTip::hideText();
}

} // namespace

/*
 * Checks the shop information window, meida, that the order pad's Command3 opens. Each test writes
 * the shop directory, ruf25.dat, and the shops' details, ruf27.dat, into the data folder, presses
 * the button, then reads the window's table. The helpers read a row or a column as text and click
 * a column heading at its middle. Other tests drop the details file, rewrite the directory between
 * two presses, or use a missing, empty or "***"-only directory to get a message and no window.
 */
#include "WindowTestData.h"

#include "ui/CaptionButton.h"
#include "ui/FormBuilder.h"
#include "ui/components/DialogHooks.h"
#include "ui/windows/meida.h"
#include "ui/windows/velmora.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Qt::Literals::StringLiterals;
using velmora::testing::WindowTestData;
using velmora::ui::DialogHooks;
namespace ui = velmora::ui;

namespace {

// The directory as the start step leaves it from the service's records.
const QStringList kShops{u"העתקות אור - רח' יפו 97 ירושלים kod101"_s,
                         u"דפוס הצפון - שד' הנשיא 12 חיפה kod042"_s,
                         u"מכון העתקות שמש - רח' הרצל 45 באר שבע kod215"_s, u"Print House Tel-Aviv kod7"_s};
// Each line opens with the kod of a shop in kShops; a line with no fax, or with "&nbsp;" as its
// e-mail, ends up as an empty cell in the table, as the expected rows below show.
const QStringList kDetails{u"kod101 טל' 02-6251234 פקס 02-6251235 EM:orders@or-print.co.il"_s,
                           u"kod042 טל' 04-8523311 EM:tzafon@tzafon-print.co.il"_s,
                           u"kod215 טל' 08-6277410 EM:&nbsp;"_s,
                           u"kod7 Tel 03-5550007 EM:orders@printhouse.example"_s};

class ShopInformation : public ::testing::Test {
protected:
    // Every test starts with both files present; the tests that need otherwise remove or rewrite
    // them afterwards.
    void SetUp() override {
        data.write("ruf25.dat", kShops);
        data.write("ruf27.dat", kDetails);
    }
    ui::velmora& pad() { return data.registry().ensure<ui::velmora>(); }
    // Gives null when no meida window is registered after the click, which is what the
    // missing-directory cases expect.
    ui::meida* pressCommand3() {
        QTest::mouseClick(pad().Command3, Qt::LeftButton);
        return data.registry().find<ui::meida>();
    }
    static QStringList row(const QTableWidget* table, int r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells.append(table->item(r, c) ? table->item(r, c)->text() : u"<none>"_s);
        return cells;
    }
    static QStringList column(const QTableWidget* table, int c) {
        QStringList cells;
        for (int r = 0; r < table->rowCount(); ++r)
            cells.append(table->item(r, c)->text());
        return cells;
    }
    // The click lands in the middle of the section in the heading's viewport. The assert checks
    // that this point really hits the wanted column, since with right-to-left layout the visual
    // order differs from the logical one.
    static void clickHeading(QTableWidget* table, int col) {
        QHeaderView* heading = table->horizontalHeader();
        const QPoint at(heading->sectionViewportPosition(col) + heading->sectionSize(col) / 2,
                        heading->height() / 2);
        ASSERT_EQ(heading->logicalIndexAt(at), col);
        QTest::mouseClick(heading->viewport(), Qt::LeftButton, {}, at);
    }
    WindowTestData data;
};

// Every shop of the directory, one a row, in the directory's order, with its parts in Hebrew-headed
// columns read from the right.
TEST_F(ShopInformation, showsEveryShopInAReadableTable) {
    ui::meida* window = pressCommand3();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(DialogHooks::shownMessages().isEmpty())
        << DialogHooks::shownMessages().join(u'\n').toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().startsWith(u"מידע על מכוני העתקות"_s));
    QTableWidget* table = window->Table1;
    // Right-to-left layout puts column 0 at the right, which is why column 0's viewport position
    // is larger than column 5's.
    EXPECT_EQ(table->layoutDirection(), Qt::RightToLeft);
    QStringList headings;
    for (int c = 0; c < table->columnCount(); ++c)
        headings.append(table->horizontalHeaderItem(c)->text());
    EXPECT_EQ(headings,
              (QStringList{u"שם המכון"_s, u"קוד"_s, u"טלפון"_s, u"פקס"_s, u"דואר אלקטרוני"_s, u"כתובת"_s}));
    EXPECT_GT(table->columnViewportPosition(0), table->columnViewportPosition(5))
        << "the name column at the right";
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(row(table, 0), (QStringList{u"העתקות אור"_s, u"101"_s, u"02-6251234"_s, u"02-6251235"_s,
                                          u"orders@or-print.co.il"_s, u"רח' יפו 97 ירושלים"_s}));
    // Row 2 has no fax in its details, and its e-mail "&nbsp;" gives an empty cell.
    EXPECT_EQ(row(table, 2), (QStringList{u"מכון העתקות שמש"_s, u"215"_s, u"08-6277410"_s, u""_s, u""_s,
                                          u"רח' הרצל 45 באר שבע"_s}));
    // Row 3 has no " - " address part and no fax, so the address and fax cells stay empty.
    EXPECT_EQ(row(table, 3), (QStringList{u"Print House Tel-Aviv"_s, u"7"_s, u"03-5550007"_s, u""_s,
                                          u"orders@printhouse.example"_s, u""_s}));
    // Label2 stays hidden only when both files were read.
    EXPECT_FALSE(window->Label2->isVisible()) << "nothing is missing";
    for (int r = 0; r < table->rowCount(); ++r)
        EXPECT_FALSE(table->item(r, 0)->flags() & Qt::ItemIsEditable);

    // The button keeps its caption and its place on the order pad.
    EXPECT_EQ(pad().Command3->text(), u"מידה  על מכוני העתקות:פקס,טלפון ,מודם"_s);
    // QRect takes left, top, width and height, each converted from twips by ui::twips.
    EXPECT_EQ(pad().Command3->geometry(),
              QRect(ui::twips(10080), ui::twips(2640), ui::twips(855), ui::twips(1455)));
}

// A click on a heading sorts by that column, a second click the other way round; codes sort as
// numbers.
TEST_F(ShopInformation, aClickOnAHeadingSortsByItsColumn) {
    QTableWidget* table = pressCommand3()->Table1;
    // The heading must have its geometry before clickHeading can work out where a section lies.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table->window()));
    clickHeading(table, 1);
    // As numbers the order is 7, 042, 101, 215; as text, "042" would come first and "7" last.
    EXPECT_EQ(column(table, 1), (QStringList{u"7"_s, u"042"_s, u"101"_s, u"215"_s}));
    EXPECT_EQ(column(table, 0).first(), u"Print House Tel-Aviv"_s) << "whole rows move";
    clickHeading(table, 1);
    EXPECT_EQ(column(table, 1), (QStringList{u"215"_s, u"101"_s, u"042"_s, u"7"_s}));
    clickHeading(table, 0);
    EXPECT_EQ(column(table, 0), (QStringList{u"Print House Tel-Aviv"_s, u"דפוס הצפון"_s, u"העתקות אור"_s,
                                             u"מכון העתקות שמש"_s}));
}

// Ctrl+C copies the chosen rows, in the order shown, a TAB between the cells and a line each.
TEST_F(ShopInformation, ctrlCCopiesTheChosenRows) {
    ui::meida* window = pressCommand3();
    QTableWidget* table = window->Table1;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The clipboard is preset, so a copy that writes nothing fails against the old text.
    QGuiApplication::clipboard()->setText(u"before"_s);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(2, 0)).center());
    // Ctrl adds row 0 to the selection of row 2; the copy still lists row 0 first, in the order
    // shown.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      table->visualItemRect(table->item(0, 2)).center());
    QTest::keySequence(table, QKeySequence::Copy);
    // Row 2's empty fax and e-mail give two TABs in a row.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              u"העתקות אור\t101\t02-6251234\t02-6251235\torders@or-print.co.il\tרח' יפו 97 ירושלים\n"
              u"מכון העתקות שמש\t215\t08-6277410\t\t\tרח' הרצל 45 באר שבע\n"_s);
}

// Without the shops' details the window still shows the shops, and says what is missing.
TEST_F(ShopInformation, withoutTheDetailsTheWindowSaysSo) {
    data.remove("ruf27.dat");
    ui::meida* window = pressCommand3();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Table1->rowCount(), 4);
    // Row 1's phone cell is empty, because the phone comes only from the details file.
    EXPECT_EQ(window->Table1->item(1, 2)->text(), u""_s);
    EXPECT_TRUE(window->Label2->isVisible());
    EXPECT_TRUE(window->Label2->text().contains(u"ruf27.dat"_s)) << window->Label2->text().toStdString();
}

// The window exists once; each press reads the directory as it is now.
TEST_F(ShopInformation, aSecondPressShowsTheSameWindowWithTheDirectoryAsItIsNow) {
    // The second press must reread ruf25.dat: one shop gives one row, and its phone is still found
    // in the unchanged details file.
    ui::meida* first = pressCommand3();
    data.write("ruf25.dat", {u"Print House Tel-Aviv kod7"_s});
    ui::meida* second = pressCommand3();
    EXPECT_EQ(second, first);
    ASSERT_EQ(second->Table1->rowCount(), 1);
    EXPECT_EQ(second->Table1->item(0, 2)->text(), u"03-5550007"_s);
}

// No directory: a Hebrew message that says how to get it, and no empty window.
struct MissingCase {
    std::string name;
    // With std::nullopt the test removes ruf25.dat; an empty list writes an empty file.
    std::optional<QStringList> shops; // none: no ruf25.dat
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

class NoDirectory : public ShopInformation, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(NoDirectory, isAMessageAndNoWindow) {
    if (GetParam().shops)
        data.write("ruf25.dat", *GetParam().shops);
    else
        data.remove("ruf25.dat");
    // The pad is opened before the reset, so its own load message is cleared and only the press's
    // message is counted.
    pad(); // its load step says on its own that the shop list is missing
    DialogHooks::reset();
    EXPECT_EQ(pressCommand3(), nullptr);
    ASSERT_EQ(DialogHooks::shownMessages().size(), 1);
    const QString message = DialogHooks::shownMessages().first();
    EXPECT_TRUE(message.contains(u"ruf25.dat"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"Click here - Start!"_s)) << message.toStdString();
}

// The three cases: no ruf25.dat, an empty ruf25.dat, and one holding only the line "***".
INSTANTIATE_TEST_SUITE_P(Files, NoDirectory,
                         ::testing::Values(MissingCase{"missing", std::nullopt},
                                           MissingCase{"empty", QStringList{}},
                                           MissingCase{"onlyTheEnd", QStringList{u"***"_s}}),
                         [](const auto& p) { return p.param.name; });

} // namespace

/*
 * Checks how the windows answer keys, over the data WindowTestData provides. Esc closes each
 * listed secondary window and leaves the order pad (velmora) and start window (start1) open. Enter
 * in a selection window's type-ahead box or list runs the search. Enter in the address book's box
 * runs its search. In the document window Ctrl+P opens the print dialog, and the page grows when
 * the window is resized. Each test owns a WindowTestData, and press delivers keys to the focused
 * control, as a user's key press would reach it.
 */
#include "WindowTestData.h"

#include "ui/CaptionButton.h"
#include "ui/components/BrowserPane.h"
#include "ui/components/DialogHooks.h"
#include "ui/components/EditCombo.h"
#include "ui/components/FlexGrid.h"
#include "ui/windows/Help.h"
#include "ui/windows/hipus.h"
#include "ui/windows/hipus1.h"
#include "ui/windows/hipus2.h"
#include "ui/windows/ktovot.h"
#include "ui/windows/meida.h"
#include "ui/windows/mismach.h"
#include "ui/windows/start1.h"
#include "ui/windows/tavla.h"
#include "ui/windows/velmora.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Qt::Literals::StringLiterals;
using velmora::testing::WindowTestData;
using velmora::ui::DialogHooks;
namespace ui = velmora::ui;

namespace {

// Gives every test its own WindowTestData and the registry that opens its windows.
class Keyboard : public ::testing::Test {
protected:
    ui::WindowRegistry& registry() { return data.registry(); }
    // The key as the user presses it in the window: to the control that has the focus.
    static void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // With no focused control, the key goes to the window itself.
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(target, key, modifiers);
    }
    WindowTestData data;
};

// ---- Esc ----

struct EscapeCase {
    std::string name;
    // Opens the window and returns it, or null if it did not appear.
    std::function<QWidget*(ui::WindowRegistry&)> open;
    // Whether Esc must close and delete the window.
    bool closes;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

class Escape : public Keyboard, public ::testing::WithParamInterface<EscapeCase> {};

// The QPointer becomes null once the widget is deleted, so flushDeletes must run before the check.
TEST_P(Escape, closesTheSatelliteWindowsOnly) {
    QPointer<QWidget> window = GetParam().open(registry());
    ASSERT_NE(window, nullptr);
    // Waits for activation so the window's focus widget is set before the key is sent.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    press(window, Qt::Key_Escape);
    WindowTestData::flushDeletes();
    if (GetParam().closes) {
        EXPECT_TRUE(window.isNull()) << "closed and gone";
    } else {
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(window->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Escape,
    ::testing::Values(
        EscapeCase{"hipus", [](ui::WindowRegistry& r) -> QWidget* { return &r.open<ui::hipus>(); }, true},
        EscapeCase{"hipus1", [](ui::WindowRegistry& r) -> QWidget* { return &r.open<ui::hipus1>(); }, true},
        EscapeCase{"hipus2", [](ui::WindowRegistry& r) -> QWidget* { return &r.open<ui::hipus2>(); }, true},
        EscapeCase{"tavla", [](ui::WindowRegistry& r) -> QWidget* { return &r.open<ui::tavla>(); }, true},
        EscapeCase{"ktovot",
                   [](ui::WindowRegistry& r) -> QWidget* {
                       // The Click handlers return nothing, so the opened window is fetched with
                       // find.
                       r.ensure<ui::velmora>().Command13_Click();
                       return r.find<ui::ktovot>();
                   },
                   true},
        EscapeCase{"meida",
                   [](ui::WindowRegistry& r) -> QWidget* {
                       r.ensure<ui::velmora>().Command3_Click();
                       return r.find<ui::meida>();
                   },
                   true},
        EscapeCase{"Help",
                   [](ui::WindowRegistry& r) -> QWidget* {
                       // Any help page will do; page 1 is used.
                       r.showHelp(r.helpPage(1));
                       return r.find<ui::Help>();
                   },
                   true},
        EscapeCase{"mismach",
                   [](ui::WindowRegistry& r) -> QWidget* {
                       // Any file can be shown; ruf25.dat is shown with the number " 12".
                       r.showDocument(r.dataDir().file(u"ruf25.dat"_s), u" 12"_s);
                       return r.find<ui::mismach>();
                   },
                   true},
        // The order pad holds the order being written, the start window the run's server.
        EscapeCase{"velmora", [](ui::WindowRegistry& r) -> QWidget* { return &r.open<ui::velmora>(); },
                   false},
        EscapeCase{"start1", [](ui::WindowRegistry& r) -> QWidget* { return &r.open<ui::start1>(); }, false}),
    [](const auto& p) { return p.param.name; });

// ---- Enter in the search boxes ----

struct EnterCase {
    // Name used for the generated test.
    std::string name;
    // Opens the window, prepares it and gives the box in which Enter is pressed.
    std::function<QLineEdit*(ui::WindowRegistry&)> box;
};

void PrintTo(const EnterCase& c, std::ostream* os) {
    *os << c.name;
}

class EnterSearches : public Keyboard, public ::testing::WithParamInterface<EnterCase> {};

// In a selection window Enter, in the type-ahead box or in the list, runs the search: the table of
// previous orders comes up, as after "לבחור".
TEST_P(EnterSearches, inASelectionWindowShowsTheTable) {
    // The case opens the window and returns the box that will receive Enter.
    QLineEdit* box = GetParam().box(registry());
    box->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(box->window()));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    // Waits up to five seconds, since the table may come up after the key event has returned.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return registry().find<ui::tavla>() && registry().find<ui::tavla>()->isVisible(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Boxes, EnterSearches,
                         ::testing::Values(EnterCase{"shopTypeAhead",
                                                     [](ui::WindowRegistry& r) -> QLineEdit* {
                                                         return r.open<ui::hipus>().Texth1;
                                                     }},
                                           EnterCase{"shopList",
                                                     [](ui::WindowRegistry& r) -> QLineEdit* {
                                                         // The combo's line edit receives Enter when it is
                                                         // pressed in the list.
                                                         return r.open<ui::hipus>().Comboh->lineEdit();
                                                     }},
                                           EnterCase{"projectTypeAhead",
                                                     [](ui::WindowRegistry& r) -> QLineEdit* {
                                                         return r.open<ui::hipus1>().Texth1;
                                                     }},
                                           EnterCase{"projectList",
                                                     [](ui::WindowRegistry& r) -> QLineEdit* {
                                                         return r.open<ui::hipus1>().Comboh1->lineEdit();
                                                     }},
                                           EnterCase{"accountTypeAhead",
                                                     [](ui::WindowRegistry& r) -> QLineEdit* {
                                                         return r.open<ui::hipus2>().Texth2;
                                                     }},
                                           EnterCase{"accountList",
                                                     [](ui::WindowRegistry& r) -> QLineEdit* {
                                                         return r.open<ui::hipus2>().Comboh2->lineEdit();
                                                     }}),
                         [](const auto& p) { return p.param.name; });

// In the address book Enter in the search box searches, as "..חיפוש" does.
TEST_F(Keyboard, enterInTheAddressBooksSearchBoxSearches) {
    // The book opens with three rows: the heading and two offices.
    registry().ensure<ui::velmora>().Command13_Click();
    ui::ktovot* book = registry().find<ui::ktovot>();
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->MSFlexGrid1->Rows(), 3);
    book->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(book));
    book->Text1->setFocus();
    book->Text1->setText(u"ב"_s);
    EXPECT_EQ(book->MSFlexGrid1->Rows(), 3) << "the text alone does not search";
    // Only Enter narrows the grid to the heading and the one matching office.
    QTest::keyClick(book->Text1, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return book->MSFlexGrid1->Rows() == 2; }, 2000));
    EXPECT_EQ(book->MSFlexGrid1->TextMatrix(1, 1), u"משרד ב"_s);
}

// ---- The document window ----

class DocumentWindowKeys : public Keyboard {
protected:
    ui::mismach& show() {
        // Writes a small RTL page and shows it under the order number " 4201".
        data.write("vl1.html", {u"<html><body dir=\"rtl\"><p>הזמנה</p></body></html>"_s});
        registry().showDocument(data.path(u"vl1.html"_s), u" 4201"_s);
        ui::mismach* window = registry().find<ui::mismach>();
        // The print button turns enabled once the page has loaded; the wait is up to 20 s.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->Command1->isEnabled(); }, 20000))
            << "the page loaded";
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return *window;
    }
};

// Ctrl+P prints, as the print button does: the print dialog comes up (and is cancelled here),
// whether the focus is on the page or on a button.
TEST_F(DocumentWindowKeys, ctrlPPrints) {
    // Two presses with the focus in different places; each must open one more print dialog,
    // counted by DialogHooks.
    ui::mismach& window = show();
    window.WebBrowser1->setFocus();
    press(&window, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return DialogHooks::shownPrintDialogs() == 1; }, 2000));
    window.Command2->setFocus();
    press(&window, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return DialogHooks::shownPrintDialogs() == 2; }, 2000));
}

// The window can be made larger and maximised; the page takes what it gains, the buttons keep
// their place at the bottom left corner.
TEST_F(DocumentWindowKeys, theWindowResizesAndThePageGrowsWithIt) {
    ui::mismach& window = show();
    const QSize before = window.size();
    const QRect page = window.WebBrowser1->geometry();
    // Distance from the window's bottom to the top of the buttons, which must stay the same after
    // every resize.
    const int buttonsFromBottom = before.height() - window.Command1->geometry().top();
    const QRect print = window.Command1->geometry();
    const QRect save = window.Command2->geometry();
    // The maximum size exceeds the current one, so the window can grow.
    EXPECT_GT(window.maximumWidth(), before.width());
    EXPECT_GT(window.maximumHeight(), before.height());

    // Growing by 200×150 widens and heightens the page by the same amounts, and moves the buttons
    // down by 150 without moving them sideways.
    window.resize(before + QSize(200, 150));
    EXPECT_EQ(window.size(), before + QSize(200, 150));
    EXPECT_EQ(window.WebBrowser1->geometry(), page.adjusted(0, 0, 200, 150));
    EXPECT_EQ(window.height() - window.Command1->geometry().top(), buttonsFromBottom);
    EXPECT_EQ(window.Command1->geometry(), print.translated(0, 150));
    EXPECT_EQ(window.Command2->geometry(), save.translated(0, 150));
    EXPECT_FALSE(window.Command1->geometry().intersects(window.WebBrowser1->geometry()));

    window.showMaximized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }, 2000));
    // When maximised, the page keeps its right and bottom margins and the buttons keep their
    // distance from the bottom.
    EXPECT_EQ(window.height() - window.WebBrowser1->geometry().bottom(), before.height() - page.bottom());
    EXPECT_EQ(window.width() - window.WebBrowser1->geometry().right(), before.width() - page.right());
    EXPECT_EQ(window.height() - window.Command1->geometry().top(), buttonsFromBottom);
}

} // namespace

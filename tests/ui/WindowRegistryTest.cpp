/*
 * Google Test checks of the window registry. Each test builds a fresh WindowTestData, whose
 * registry opens, finds and reuses the program's windows, and then the test clicks their buttons
 * as a user would. The tests check that opening a window twice brings the same object forward, and
 * that a closed window is destroyed and later rebuilt empty. They also check that help buttons all
 * lead to one shared Help window showing their own page, and how the start window supplies the
 * server selector and start page. Activation is awaited through QTest because the window system
 * grants it.
 */
#include "WindowTestData.h"

#include "ui/CaptionButton.h"
#include "ui/ProgramNames.h"
#include "ui/components/BrowserPane.h"
#include "ui/windows/Help.h"
#include "ui/windows/hipus.h"
#include "ui/windows/hipus1.h"
#include "ui/windows/hipus2.h"
#include "ui/windows/ktovot.h"
#include "ui/windows/start1.h"
#include "ui/windows/tavla.h"
#include "ui/windows/velmora.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using velmora::testing::WindowTestData;
namespace ui = velmora::ui;

namespace {

// A window's caption as the window system shows it. Qt's platform plugins (X11, Windows, macOS)
// show the window's title followed by " — " and the application's display name when the program
// has set a display name of its own that the title does not already end with. Without one of its
// own, the display name is the application name and follows it when it changes.
QString captionAsShown(const QWidget& window) {
    // Renaming the application is the probe: a display name that was never set tracks the
    // application name, so it becomes name + "-probe" and equals the new name, while one set by
    // the program stays as it was.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name + u"-probe");
    const QString displayName = QGuiApplication::applicationDisplayName();
    const bool ownDisplayName = displayName != QCoreApplication::applicationName();
    // Restores the real name so the probe leaves no trace for the rest of the test.
    QCoreApplication::setApplicationName(name);
    const QString title = window.windowTitle();
    if (!ownDisplayName || title.endsWith(displayName))
        return title;
    return title + u" — " + displayName;
}

class WindowRegistryTest : public ::testing::Test {
protected:
    ui::WindowRegistry& registry() { return data.registry(); }
    // Built fresh for each test, so no window or file survives from one test to the next.
    WindowTestData data;
};

TEST_F(WindowRegistryTest, openingAWindowAgainBringsTheSameOneForward) {
    ui::hipus& first = registry().open<ui::hipus>();
    first.Texth1->setText("kept");
    ui::velmora& pad = registry().open<ui::velmora>();
    // Activating the order pad first means the next open has to bring the earlier window back to
    // the front rather than find it already active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pad));

    ui::hipus& second = registry().open<ui::hipus>();
    EXPECT_EQ(&second, &first);
    EXPECT_TRUE(second.isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&second));
    EXPECT_EQ(second.Texth1->text(), "kept");
    // Counting occurrences among the top-level widgets shows the second open did not build a twin
    // window.
    EXPECT_EQ(QApplication::topLevelWidgets().count(&second), 1);
}

TEST_F(WindowRegistryTest, aClosedWindowIsDestroyedAndCreatedAfreshAtTheNextUse) {
    ui::hipus& first = registry().open<ui::hipus>();
    first.Texth1->setText("old");
    // QPointer turns null once the object is destroyed, which tells destruction apart from merely
    // hiding the window.
    QPointer<ui::hipus> closed(&first);
    first.close();
    WindowTestData::flushDeletes();
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(registry().find<ui::hipus>(), nullptr);

    ui::hipus& again = registry().open<ui::hipus>();
    EXPECT_TRUE(again.isVisible());
    // Empty text proves the window is newly built, not the old one shown again.
    EXPECT_EQ(again.Texth1->text(), "");
}

TEST_F(WindowRegistryTest, searchButtonsOfTheOrderPadOpenTheirWindowsOnce) {
    ui::velmora& pad = registry().open<ui::velmora>();
    pad.Command2->click();
    pad.Command9->click();
    pad.Command10->click();
    ui::hipus* shops = registry().find<ui::hipus>();
    ASSERT_NE(shops, nullptr);
    ASSERT_NE(registry().find<ui::hipus1>(), nullptr);
    ASSERT_NE(registry().find<ui::hipus2>(), nullptr);
    EXPECT_TRUE(registry().find<ui::hipus1>()->isVisible());
    EXPECT_TRUE(registry().find<ui::hipus2>()->isVisible());

    // With hipus2 active, the next click on Command2 must reactivate the existing hipus rather
    // than create another.
    ASSERT_TRUE(QTest::qWaitForWindowActive(registry().find<ui::hipus2>()));
    pad.Command2->click();
    EXPECT_EQ(registry().find<ui::hipus>(), shops);
    EXPECT_TRUE(QTest::qWaitForWindowActive(shops));
}

// Every help button shows its page, beside the program, in the one help window.
struct HelpCase {
    std::string name;
    // Acts on the test's registry to press one help button, opening that button's window first if
    // needed.
    std::function<void(ui::WindowRegistry&)> press;
    // File name of the expected page, resolved against the test data directory through data.path.
    QString page;
};

// Lets Google Test print a case by its name instead of dumping the bytes of the std::function.
void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpButton : public ::testing::TestWithParam<HelpCase> {
protected:
    WindowTestData data;
};

TEST_P(HelpButton, showsItsPageInTheSharedHelpWindow) {
    ui::WindowRegistry& registry = data.registry();
    // Opening help from the order pad first creates the Help window, so every case then checks
    // reuse of an existing window.
    registry.open<ui::velmora>().Command11->click();
    ui::Help* help = registry.find<ui::Help>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->WebBrowser1->lastNavigated(), QUrl::fromLocalFile(data.path("help1.htm")));

    GetParam().press(registry);
    EXPECT_EQ(registry.find<ui::Help>(), help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(help));
    EXPECT_EQ(help->WebBrowser1->lastNavigated(), QUrl::fromLocalFile(data.path(GetParam().page)));
}

// The last argument names each instantiation after its case name, so the names must stay unique
// and valid test identifiers.
INSTANTIATE_TEST_SUITE_P(
    Buttons, HelpButton,
    ::testing::Values(
        HelpCase{"orderPad", [](ui::WindowRegistry& r) { r.open<ui::velmora>().Command11->click(); },
                 "help1.htm"},
        HelpCase{"printShopSearch", [](ui::WindowRegistry& r) { r.open<ui::hipus>().Command1->click(); },
                 "help2.htm"},
        HelpCase{"projectSearch", [](ui::WindowRegistry& r) { r.open<ui::hipus1>().Command1->click(); },
                 "help3.htm"},
        // The account window's fixed path names the data directory's page too.
        HelpCase{"accountSearch", [](ui::WindowRegistry& r) { r.open<ui::hipus2>().Command1->click(); },
                 "help4.htm"},
        HelpCase{"previousOrders", [](ui::WindowRegistry& r) { r.open<ui::tavla>().Command5->click(); },
                 "help5.htm"}),
    [](const ::testing::TestParamInfo<HelpCase>& param) { return param.param.name; });

TEST_F(WindowRegistryTest, helpWindowClosedByTheUserComesBackAtTheNextRequest) {
    // Help page 2 is only a starting point here; the test is about recreating the window after the
    // user closes it.
    registry().showHelp(registry().helpPage(2));
    registry().find<ui::Help>()->close();
    WindowTestData::flushDeletes();
    EXPECT_EQ(registry().find<ui::Help>(), nullptr);
    // After the close, showHelp has to build a new Help window and still navigate it, here to
    // help3.htm.
    registry().showHelp(registry().helpPage(3));
    ASSERT_NE(registry().find<ui::Help>(), nullptr);
    EXPECT_EQ(registry().find<ui::Help>()->WebBrowser1->lastNavigated(),
              QUrl::fromLocalFile(data.path("help3.htm")));
}

TEST_F(WindowRegistryTest, readingTheServerSelectorWithoutAStartWindowCreatesOneHidden) {
    EXPECT_EQ(registry().find<ui::start1>(), nullptr);
    // A start window created just to answer this holds "1" in its box.
    EXPECT_EQ(registry().serverSelector(), "1");
    ASSERT_NE(registry().find<ui::start1>(), nullptr);
    EXPECT_FALSE(registry().find<ui::start1>()->isVisible());
}

TEST_F(WindowRegistryTest, serverSelectorIsWhatTheStartWindowsBoxHolds) {
    registry().open<ui::start1>().Text1->setText("2");
    EXPECT_EQ(registry().serverSelector(), "2");
}

TEST_F(WindowRegistryTest, startWindowShowsTheStartPageOfTheSavedAddress) {
    // The first line of url00.dat is the start address; the window adds the http scheme before
    // navigating.
    data.write("url00.dat", {"start.example.com/welcome", "***"});
    ui::start1& start = registry().open<ui::start1>();
    EXPECT_EQ(start.WebBrowser1->lastNavigated(), QUrl("http://start.example.com/welcome"));
    EXPECT_TRUE(start.Label1->text().contains("127.0.0.1:1 "));
    EXPECT_TRUE(start.Label1->text().contains("127.0.0.1:2"));
}

TEST_F(WindowRegistryTest, startButtonOpensTheOrderPad) {
    // Both servers refuse: the start step reports it and still opens the order pad.
    registry().open<ui::start1>().start0->click();
    // Messages are joined with newlines so the report must begin with this line; on failure all
    // shown messages are printed.
    EXPECT_TRUE(
        ui::DialogHooks::shownMessages().join(u'\n').startsWith(QStringLiteral("Problems of Internet!!!\n")))
        << ui::DialogHooks::shownMessages().join(u'\n').toStdString();
    ASSERT_NE(registry().find<ui::velmora>(), nullptr);
    EXPECT_TRUE(registry().find<ui::velmora>()->isVisible());
    // The start window stays open beside the order pad.
    EXPECT_TRUE(registry().find<ui::start1>()->isVisible());
}

// Named as the program names itself, a window shows its caption and nothing after it.
TEST_F(WindowRegistryTest, theWindowSystemShowsTheCaptionAlone) {
    ui::setProgramNames();
    ui::ktovot& book = registry().open<ui::ktovot>();
    // "Form1" alone means no display name was appended after the title.
    EXPECT_EQ(captionAsShown(book), QStringLiteral("Form1"));
}

TEST_F(WindowRegistryTest, addressBookButtonsOpenOneBookForTheirRow) {
    ui::velmora& pad = registry().open<ui::velmora>();
    pad.Command15->click();
    ui::ktovot* book = registry().find<ui::ktovot>();
    ASSERT_NE(book, nullptr);
    // Command15 fills the book's row box with 4; Command12 later reuses the same book and switches
    // it to row 1.
    EXPECT_EQ(book->Text2->text(), "4");
    EXPECT_EQ(book->windowTitle(), "Form1");
    pad.Command12->click();
    EXPECT_EQ(registry().find<ui::ktovot>(), book);
    EXPECT_EQ(book->Text2->text(), "1");
}

} // namespace

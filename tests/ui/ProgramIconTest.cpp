// The program's icon on every one of its windows, as the window system gets it: the title bar,
// the task list and the window switcher show it.
#include "WindowTestData.h"

#include "ui/ProgramIcon.h"
#include "ui/windows/Help.h"
#include "ui/windows/hipus.h"
#include "ui/windows/hipus1.h"
#include "ui/windows/hipus2.h"
#include "ui/windows/ktovot.h"
#include "ui/windows/mismach.h"
#include "ui/windows/start1.h"
#include "ui/windows/tavla.h"
#include "ui/windows/velmora.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QWindow>

#include <gtest/gtest.h>

using velmora::testing::WindowTestData;
namespace ui = velmora::ui;

namespace {

// Before each test the program icon is set for the whole application, and afterwards an empty icon
// is set, so that later tests in the same process start without it.
class ProgramIconTest : public ::testing::Test {
protected:
    void SetUp() override { ui::setProgramIcon(); }
    void TearDown() override { QApplication::setWindowIcon(QIcon()); }

    // Supplies the window registry and the data folder the windows read; the tests reach them
    // through registry(), write() and path().
    WindowTestData data;
};

TEST_F(ProgramIconTest, theIconIsDrawnAtTheSizesWindowSystemsAskFor) {
    const QIcon icon = ui::programIcon();
    ASSERT_FALSE(icon.isNull());
    // At each size the pixel half way across and one eighth down must not be fully transparent, so
    // a pixmap that exists but is empty fails.
    for (const int size : {16, 32, 48, 256}) {
        const QPixmap pixmap = icon.pixmap(QSize(size, size));
        ASSERT_FALSE(pixmap.isNull()) << size;
        // Not a blank square: the sheet's dark frame is there.
        const QImage image = pixmap.toImage();
        EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 8)), 0) << size;
    }
}

TEST_F(ProgramIconTest, everyWindowOfTheProgramShowsIt) {
    ui::WindowRegistry& registry = data.registry();
    registry.open<ui::start1>();
    registry.open<ui::velmora>().Command13_Click(); // the address book, from the order pad
    registry.open<ui::hipus>();
    registry.open<ui::hipus1>();
    registry.open<ui::hipus2>();
    registry.open<ui::tavla>();
    // The document is written into the data folder first, so that showDocument is given the path
    // of a file that exists.
    data.write(QStringLiteral("vl1.html"), {QStringLiteral("<html><body>order</body></html>")});
    registry.showDocument(data.path(QStringLiteral("vl1.html")), QStringLiteral(" 1234"));
    // After this call and showDocument, the expected list below also holds Help and mismach beside
    // the seven windows opened above.
    registry.showHelp(registry.helpPage(1));

    QStringList shown;
    // Hidden top-level widgets are skipped, so only the windows on screen are checked and named.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        const QString name = QString::fromLatin1(window->metaObject()->className());
        // className carries the namespace; section -1 keeps what follows the last "::", e.g.
        // "velmora::ui::tavla" gives "tavla".
        shown.append(name.section(QStringLiteral("::"), -1));
        EXPECT_FALSE(window->windowIcon().isNull()) << name.toStdString();
        EXPECT_FALSE(window->windowIcon().pixmap(QSize(32, 32)).isNull()) << name.toStdString();
        // The window system reads the icon from the native QWindow, so that icon is checked as
        // well as the widget's.
        ASSERT_NE(window->windowHandle(), nullptr) << name.toStdString();
        EXPECT_FALSE(window->windowHandle()->icon().isNull()) << name.toStdString();
    }
    // Sorting makes the comparison independent of the order topLevelWidgets returns.
    shown.sort();
    EXPECT_EQ(shown.join(u' ').toStdString(), "Help hipus hipus1 hipus2 ktovot mismach start1 tavla velmora");
}

} // namespace

#include "WindowTestData.h"

#include "data/Cp1255.h"
#include "data/DataFiles.h"
#include "data/FreshDataDir.h"
#include "ui/CaptionButton.h"
#include "ui/windows/mismach.h"
#include "ui/windows/tavla.h"
#include "ui/windows/velmora.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Qt::Literals::StringLiterals;
using velmora::testing::WindowTestData;
namespace ui = velmora::ui;

namespace {

// What a help page must name: the captions as the windows' buttons carry them (so that the help
// cannot drift away from the buttons), and the keys.
struct HelpCase {
    std::string name;
    int page;
    std::function<QStringList(ui::WindowRegistry&)> mentions;
};

void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.name;
}

QStringList documentButtons(ui::WindowRegistry& r) {
    const ui::mismach& document = r.ensure<ui::mismach>();
    return {document.Command1->text(), document.Command2->text(), u"Ctrl+P"_s};
}

class HelpPage : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpPage, namesTheButtonsAndKeys) {
    WindowTestData data;
    // The page as a fresh data directory gets it, its text as the help window shows it (blanks
    // run together).
    const QString page = velmora::data::fromCp1255(
                             velmora::data::seedFileBytes(velmora::data::files::helpPage(GetParam().page)))
                             .simplified();
    ASSERT_FALSE(page.isEmpty());
    for (const QString& caption : GetParam().mentions(data.registry()))
        EXPECT_TRUE(page.contains(caption.simplified())) << caption.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, HelpPage,
                         ::testing::Values(
                             // The previous-orders table: its buttons, the document window's, the keys.
                             HelpCase{"table", 5,
                                      [](ui::WindowRegistry& r) {
                                          const ui::tavla& table = r.ensure<ui::tavla>();
                                          return QStringList{table.Command7->text(), table.Command6->text(),
                                                             table.Commandt1->text(), u"Enter"_s, u"Esc"_s} +
                                                 documentButtons(r);
                                      }},
                             // The order pad: the document window it opens, the table's two buttons, the
                             // print-shop information, the keys.
                             HelpCase{"orderPad", 1,
                                      [](ui::WindowRegistry& r) {
                                          const ui::tavla& table = r.ensure<ui::tavla>();
                                          return QStringList{table.Command7->text(),
                                                             table.Command6->text(),
                                                             r.ensure<ui::velmora>().Command3->text(),
                                                             u"Enter"_s,
                                                             u"Esc"_s,
                                                             u"Ctrl+C"_s} +
                                                 documentButtons(r);
                                      }},
                             HelpCase{"shopSearch", 2,
                                      [](ui::WindowRegistry&) {
                                          return QStringList{u"Enter"_s};
                                      }},
                             HelpCase{"projectSearch", 3,
                                      [](ui::WindowRegistry&) {
                                          return QStringList{u"Enter"_s};
                                      }},
                             HelpCase{"accountSearch", 4,
                                      [](ui::WindowRegistry&) {
                                          return QStringList{u"Enter"_s};
                                      }}),
                         [](const auto& p) { return p.param.name; });

} // namespace

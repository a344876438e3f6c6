/*
 * Tests the order pad window (velmora), opened through the registry of a WindowTestData fixture
 * that supplies the data files. The tests check the lists and boxes filled at load and the status
 * line and e-mail page that follow a shop choice. They also cover how a missing or short file is
 * reported through recorded messages, how controls map to order-record slots and which list
 * indexes the order form records. The rest cover the Tab order, list narrowing from a completion
 * box, the browse buttons with hooked and real file dialogs, and how a long shop entry is shown.
 */
#include "ModalDialogs.h"
#include "PaintedText.h"
#include "WindowTestData.h"

#include "order/OrderRecord.h"
#include "ui/CaptionButton.h"
#include "ui/components/BrowserPane.h"
#include "ui/components/DialogHooks.h"
#include "ui/components/EditCombo.h"
#include "ui/components/EntryLineEdit.h"
#include "ui/windows/velmora.h"

#include <QAbstractItemView>
#include <QDate>
#include <QFileDialog>
#include <QLineEdit>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using velmora::testing::fileNameBox;
using velmora::testing::paintedSpan;
using velmora::testing::pressOpen;
using velmora::testing::whenModalShows;
using velmora::testing::WindowTestData;
using velmora::ui::DialogHooks;
using velmora::ui::EditCombo;

namespace {

// Reads List(0) to List(ListCount() - 1) in order; an empty list gives an empty QStringList.
QStringList entries(const EditCombo* list) {
    QStringList all;
    for (int i = 0; i < list->ListCount(); ++i)
        all.append(list->List(i));
    return all;
}

// Expected in the status line after every load, including the load-problem cases.
const QString kReminder = u"אל תשכח לקבוא מכון העתקות!"_s;

class VelmoraWindow : public ::testing::Test {
protected:
    // The registry owns the window; the reference is valid for the fixture's lifetime.
    velmora::ui::velmora& openPad() { return data.registry().open<velmora::ui::velmora>(); }
    WindowTestData data;
};

// With complete fixture files, each list holds the lines of its file in file order and no message
// is shown.
TEST_F(VelmoraWindow, loadFillsEveryListInFileOrder) {
    auto& pad = openPad();
    EXPECT_EQ(entries(pad.Combo3),
              QStringList({"Print House kod012", u"דפוס הצפון kod007"_s, "Third Shop kod099"}));
    EXPECT_EQ(entries(pad.Combo1), QStringList({u"עיריית חיפה"_s, "Acme Ltd"}));
    EXPECT_EQ(entries(pad.Combo2), QStringList({"Tower A", u"מגדל ב"_s}));
    // All five recipient rows are filled from the same address list.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(entries(pad.recipientList(row)), QStringList({u"משרד א"_s, u"משרד ב"_s}))
            << "recipient row " << row;
    EXPECT_EQ(pad.Combo1->ListIndex(), 0);
    EXPECT_EQ(pad.Combo2->ListIndex(), 0);
    EXPECT_EQ(pad.Combo3->Text(), "Print House kod012");
    EXPECT_TRUE(DialogHooks::shownMessages().isEmpty());
}

TEST_F(VelmoraWindow, withTwoAddressesTheFirstRecipientShowsTheSecondAndTheOthersTheFirst) {
    auto& pad = openPad();
    // The first recipient row selects index 1, the second address, while rows 2 to 5 select index
    // 0.
    EXPECT_EQ(pad.Combo4->Text(), u"משרד ב"_s);
    EXPECT_EQ(pad.Combo4->ListIndex(), 1);
    for (EditCombo* list : {pad.Combo5, pad.Combo6, pad.Combo7, pad.Combo8}) {
        EXPECT_EQ(list->Text(), u"משרד א"_s) << list->objectName().toStdString();
        EXPECT_EQ(list->ListIndex(), 0);
    }
}

TEST_F(VelmoraWindow, copyTypeListsOfferTheirTypesAndStartOnTheFirst) {
    auto& pad = openPad();
    const QString colour = u"עתקות ציבוניות"_s;
    const QString blackWhite = u"עתקות שחור-לבן"_s;
    // The first copy-type list has no blank entry; the other four start on a single-space entry at
    // index 0, so an unused row holds a blank.
    EXPECT_EQ(entries(pad.Combo9), QStringList({colour, blackWhite}));
    EXPECT_EQ(pad.Combo9->Text(), colour);
    for (EditCombo* list : {pad.Combo10, pad.Combo11, pad.Combo12, pad.Combo13}) {
        EXPECT_EQ(entries(list), QStringList({" ", colour, blackWhite})) << list->objectName().toStdString();
        EXPECT_EQ(list->Text(), " ");
        EXPECT_EQ(list->ListIndex(), 0);
    }
}

TEST_F(VelmoraWindow, headerComesFromTheSettingsAndToday) {
    auto& pad = openPad();
    EXPECT_EQ(pad.text1->text(), u"ישראל ישראלי"_s);
    EXPECT_EQ(pad.Text2->text(), "03-5551234");
    EXPECT_EQ(pad.Text28->text(), u"דנה כהן"_s);
    // The date box holds today's date as two-digit day, month and year joined by dashes.
    EXPECT_EQ(pad.Text24->text(), QDate::currentDate().toString(u"dd-MM-yy"_s));
}

TEST_F(VelmoraWindow, rowsStartEmptyExceptOneBlankInTheFourthBlackAndWhiteBox) {
    auto& pad = openPad();
    for (QLineEdit* box : {pad.Text3,  pad.Text4,  pad.Text5,  pad.Text6,  pad.Text7,  pad.Text8,  pad.Text9,
                           pad.Text10, pad.Text11, pad.Text12, pad.Text13, pad.Text14, pad.Text15, pad.Text16,
                           pad.Text17, pad.Text18, pad.Text19, pad.Text20, pad.Text22, pad.Text29, pad.Text30,
                           pad.Text31, pad.Text32, pad.Text33, pad.Text34, pad.Text35, pad.Text36})
        EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
    // Text21 is the one row box that starts with a single space rather than empty; Text25 starts
    // at "1" and Text26 at "0".
    EXPECT_EQ(pad.Text21->text(), " ");
    EXPECT_EQ(pad.Text25->text(), "1");
    EXPECT_EQ(pad.Text26->text(), "0");
}

// The load step chooses the first shop (which writes its e-mail page) and only then puts the
// reminder into the status line, so submitting still asks for a shop.
TEST_F(VelmoraWindow, reminderReplacesTheStatusOfTheAutomaticShopChoice) {
    auto& pad = openPad();
    EXPECT_EQ(pad.Text23->text(), kReminder);
    // The load step writes the first shop's e-mail page into the data directory and points the web
    // pane at that local file.
    EXPECT_EQ(data.read("em.htm"),
              "<html>\r\n<a href=mailto:orders@print.example>orders@print.example</a>\r\n</html>\r\n");
    EXPECT_EQ(pad.WebBrowser1->lastNavigated(), QUrl::fromLocalFile(data.path("em.htm")));
}

TEST_F(VelmoraWindow, choosingAShopShowsItInTheStatusLineAndRewritesTheEmailPage) {
    auto& pad = openPad();
    pad.Combo3->setListIndex(1);
    // The status line is a fixed prefix followed by the chosen entry; the second shop has no
    // e-mail address, so the page says so.
    EXPECT_EQ(pad.Text23->text(), u"מספר של  דפוס הצפון kod007"_s);
    EXPECT_EQ(data.read("em.htm"), "<html>\r\nNo E-Mail\r\n</html>\r\n");
}

TEST_F(VelmoraWindow, choosingAShopMissingFromTheDetailsKeepsThePreviousPage) {
    auto& pad = openPad();
    const QByteArray before = data.read("em.htm");
    // A shop that is missing from the details still updates the status line, but em.htm stays as
    // it was and no message appears.
    pad.Combo3->setListIndex(2);
    EXPECT_EQ(pad.Text23->text(), u"מספר של  Third Shop kod099"_s);
    EXPECT_EQ(data.read("em.htm"), before);
    EXPECT_TRUE(DialogHooks::shownMessages().isEmpty());
}

// A file the load step needs that is missing or too short: one message naming it, and the
// window opens with every list it could fill.
struct LoadProblemCase {
    std::string name;
    QString file;
    // A present but empty list writes an empty file, as in the "emptyProjects" case.
    std::optional<QStringList> content; // nullopt: the file is missing
    QString list;                       // the list that the file fills
    // The number of entries and the selected index expected in that list after the load.
    int expectedEntries;
    int expectedIndex;
};

void PrintTo(const LoadProblemCase& c, std::ostream* os) {
    *os << c.name;
}

class VelmoraLoadProblem : public ::testing::TestWithParam<LoadProblemCase> {
protected:
    WindowTestData data;
};

TEST_P(VelmoraLoadProblem, isReportedByNameAndTheOtherListsStillFill) {
    const LoadProblemCase& c = GetParam();
    // Each case either writes the file with the given lines or removes it before the window opens.
    if (c.content)
        data.write(c.file, *c.content);
    else
        data.remove(c.file);

    auto& pad = data.registry().open<velmora::ui::velmora>();

    const QStringList messages = DialogHooks::shownMessages();
    // Exactly one message, and it must name the problem file.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(c.file)) << messages.first().toStdString();

    auto* list = pad.findChild<EditCombo*>(c.list);
    ASSERT_NE(list, nullptr);
    // For "oneAddress", Combo4 holds its one address, but its index is -1 because the row asks for
    // index 1; for "missingSettings", Combo1 is unaffected and keeps 2 entries at index 0.
    EXPECT_EQ(list->ListCount(), c.expectedEntries);
    EXPECT_EQ(list->ListIndex(), c.expectedIndex);

    // Every other list is as full as the fixture makes it.
    const QList<std::pair<QString, int>> full{{"Combo1", 2}, {"Combo2", 2}, {"Combo3", 3}, {"Combo5", 2}};
    for (const auto& [name, count] : full)
        if (name != c.list && !(c.list == "Combo4" && name == "Combo5")) {
            EXPECT_EQ(pad.findChild<EditCombo*>(name)->ListCount(), count) << name.toStdString();
        }
    EXPECT_EQ(pad.Text23->text(), kReminder);
    EXPECT_TRUE(pad.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VelmoraLoadProblem,
    ::testing::Values(LoadProblemCase{"missingAccounts", "hes.dat", std::nullopt, "Combo1", 0, -1},
                      LoadProblemCase{"emptyProjects", "pro.dat", QStringList{}, "Combo2", 0, -1},
                      LoadProblemCase{"missingShops", "ruf25.dat", std::nullopt, "Combo3", 0, -1},
                      // The first recipient row selects the second address, which is not there.
                      LoadProblemCase{"oneAddress", "lis.dat", QStringList{u"משרד א"_s}, "Combo4", 1, -1},
                      LoadProblemCase{"missingSettings", "const.dat", std::nullopt, "Combo1", 2, 0}),
    [](const ::testing::TestParamInfo<LoadProblemCase>& param) { return param.param.name; });

TEST_F(VelmoraWindow, shortSettingsFillWhatTheyHoldAndAreReported) {
    // A one-line settings file fills only the first header box, and the short file is reported
    // once.
    data.write("const.dat", {u"ישראל ישראלי"_s});
    auto& pad = openPad();
    EXPECT_EQ(pad.text1->text(), u"ישראל ישראלי"_s);
    EXPECT_EQ(pad.Text2->text(), "");
    EXPECT_EQ(pad.Text28->text(), "");
    ASSERT_EQ(DialogHooks::shownMessages().size(), 1);
    EXPECT_TRUE(DialogHooks::shownMessages().first().contains("const.dat"));
}

// Every one of slotControls 1 to 38 comes from its own control; slot 0 and 39 to 50 stay empty.
TEST_F(VelmoraWindow, orderRecordTakesEverySlotFromItsControl) {
    auto& pad = openPad();
    const std::vector<std::pair<int, const char*>> slotControls{
        {1, "Text23"},   {2, "Text24"},  {3, "Combo1"},  {4, "Combo2"},   {5, "Combo3"},   {6, "Combo4"},
        {7, "Combo5"},   {8, "Combo6"},  {9, "Combo7"},  {10, "Combo8"},  {11, "text1"},   {12, "Text2"},
        {13, "Text3"},   {14, "Text4"},  {15, "Text5"},  {16, "Text6"},   {17, "Text7"},   {18, "Text8"},
        {19, "Text9"},   {20, "Text10"}, {21, "Text11"}, {22, "Text12"},  {23, "Text13"},  {24, "Text14"},
        {25, "Text15"},  {26, "Text16"}, {27, "Text17"}, {28, "Text18"},  {29, "Text19"},  {30, "Text20"},
        {31, "Text21"},  {32, "Text22"}, {33, "Combo9"}, {34, "Combo10"}, {35, "Combo11"}, {36, "Combo12"},
        {37, "Combo13"}, {38, "Text28"}};
    // Gives each slot a distinct text containing its number, so a value landing in the wrong slot
    // shows up.
    const auto value = [](int slot) {
        return u"ערך %1"_s.arg(slot);
    };
    for (const auto& [slot, name] : slotControls) {
        QWidget* control = pad.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        // EditCombo controls take the text through setText; every other mapped control is expected
        // to be a QLineEdit.
        if (auto* list = qobject_cast<EditCombo*>(control))
            list->setText(value(slot));
        else
            qobject_cast<QLineEdit*>(control)->setText(value(slot));
    }

    const velmora::order::OrderRecord record = pad.orderRecord();
    for (const auto& [slot, name] : slotControls)
        EXPECT_EQ(record.slot(slot), velmora::data::toCp1255(value(slot)))
            << "slot " << slot << " from " << name;
    EXPECT_TRUE(record.slot(0).isEmpty());
    for (int slot = 39; slot <= 50; ++slot)
        EXPECT_TRUE(record.slot(slot).isEmpty()) << "slot " << slot;
}

// Submission learns the entries whose list index is -1: typed text, not a choice.
TEST_F(VelmoraWindow, orderFormTellsChosenEntriesFromTypedOnes) {
    auto& pad = openPad();
    // Typed text leaves the list index at -1, while setListIndex(1) records 1 and carries the
    // second project into form.project.
    pad.Combo1->setText("Typed Account");
    pad.Combo2->setListIndex(1);
    pad.Combo6->setText(u"כתובת חדשה"_s);
    const velmora::order::OrderForm form = pad.buildOrderForm();
    EXPECT_EQ(form.indexes.account, -1);
    EXPECT_EQ(form.indexes.project, 1);
    EXPECT_EQ(form.project, u"מגדל ב"_s);
    // Recipients: Combo4 keeps 1 from the load, Combo6 is -1 from typing, and the rest keep 0.
    EXPECT_EQ(form.indexes.recipients, (std::array<int, 5>{1, 0, -1, 0, 0}));
}

// The keyboard focus moves through the order pad in its designed order; in the first file row
// the quantity comes before the file name.
TEST_F(VelmoraWindow, tabMovesThroughTheControlsInTheDesignedOrder) {
    auto& pad = openPad();
    const QStringList expected{"text1",     "Text2",     "Combo1",    "Combo2",    "Combo3",      "Text4",
                               "Text3",     "Text5",     "Text6",     "Text7",     "Text8",       "Text9",
                               "Text10",    "Text11",    "Text12",    "Combo4",    "Combo5",      "Combo6",
                               "Combo7",    "Combo8",    "Text13",    "Text14",    "Text15",      "Text16",
                               "Text17",    "Text18",    "Text19",    "Text20",    "Text21",      "Text22",
                               "Command1",  "Command2",  "Text23",    "Text24",    "Text25",      "Text26",
                               "Text28",    "Combo9",    "Combo10",   "Combo11",   "Combo12",     "Combo13",
                               "Text29",    "Text30",    "Text31",    "Text32",    "Text33",      "Text34",
                               "Text35",    "Text36",    "Command3",  "Command4",  "Command5",    "Command6",
                               "Command7",  "Command8",  "Command9",  "Command10", "WebBrowser1", "Command11",
                               "Command12", "Command13", "Command14", "Command15", "Command16"};

    // Walk the focus chain from text1 as Tab does: a widget takes the focus by Tab unless it hands
    // it to a focus proxy; a focus taken inside a control (the web pane's view) counts for the
    // control.
    const auto controlOf = [&pad](QWidget* w) {
        // Climbs the parents up to the pad's direct child; a widget outside the pad gives nullptr
        // and is not counted.
        while (w && w->parentWidget() != &pad)
            w = w->parentWidget();
        return w;
    };
    QStringList chain;
    QWidget* widget = pad.text1;
    do {
        QWidget* control = controlOf(widget);
        // A widget that hands its focus to a proxy is skipped, so the proxy is what gets counted.
        const bool takesTab = (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
        // Consecutive entries of the same control are merged, so a control with several focusable
        // children counts once.
        if (control && takesTab && (chain.isEmpty() || chain.last() != control->objectName()))
            chain.append(control->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != pad.text1 && chain.size() <= expected.size());
    EXPECT_EQ(chain.join(u' ').toStdString(), expected.join(u' ').toStdString());
}

TEST_F(VelmoraWindow, typingIntoACompletionBoxNarrowsItsList) {
    // Three addresses, only two of which begin with "A".
    data.write("lis.dat", {"Alpha", "Beta", "Almond"});
    auto& pad = openPad();
    pad.Text32->setText("A");
    // Typing "A" into Text32 narrows only Combo4's list and leaves its text empty; Combo5 keeps
    // all three entries.
    EXPECT_EQ(entries(pad.Combo4), QStringList({"Alpha", "Almond"}));
    EXPECT_EQ(pad.Combo4->Text(), "");
    EXPECT_EQ(entries(pad.Combo5), QStringList({"Alpha", "Beta", "Almond"}));
    pad.Text32->setText("");
    // Clearing the box does not bring Beta back.
    EXPECT_EQ(entries(pad.Combo4), QStringList({"Alpha", "Almond"}));
}

TEST_F(VelmoraWindow, browseWritesTheBareNamesAndACancelKeepsTheBox) {
    auto& pad = openPad();
    // The hooked dialog returns these paths; the box receives the bare file names joined by " ; ".
    DialogHooks::setNextFiles({"/plots/A1.PLT", "/plots/B2.PLT"});
    pad.Command5->click();
    EXPECT_EQ(pad.Text5->text(), "A1.PLT ; B2.PLT");
    DialogHooks::setNextCancel();
    // A cancelled dialog leaves the box unchanged, and Command5 writes only to Text5, never to
    // Text3.
    pad.Command5->click();
    EXPECT_EQ(pad.Text5->text(), "A1.PLT ; B2.PLT");
    EXPECT_EQ(pad.Text3->text(), "");
}

// With the real dialog: a name typed into it goes into the row as it stands, also when no such
// file exists.
TEST_F(VelmoraWindow, browseTakesATypedNameOfAFileThatDoesNotExist) {
    auto& pad = openPad();
    QTemporaryDir plots;
    // The callback runs when the next QFileDialog turns modal; it types a name into the empty
    // temporary directory and presses Open.
    whenModalShows<QFileDialog>([&](QFileDialog* dialog) {
        dialog->setDirectory(plots.path());
        QTest::keyClicks(fileNameBox(dialog), "NEW1.PLT");
        pressOpen(dialog);
    });
    // Turning the hooks off makes the click show the real dialog, and they are turned back on
    // right after.
    DialogHooks::setActive(false);
    pad.Command6->click();
    DialogHooks::setActive(true);
    EXPECT_EQ(pad.Text7->text(), "NEW1.PLT");
}

// A shop's entry longer than the print-shop list: the closed list shows the start of the name
// and the code inside the box, the drop-down every entry whole, the tooltip the whole entry.
TEST_F(VelmoraWindow, aLongShopEntryKeepsItsNameAndCodeInSight) {
    const QString entry = u"דפוס הצפון - שד' הנשיא 12 חיפה kod042"_s;
    // The long entry is the first shop, so setListIndex(0) shows it in the closed list.
    data.write("ruf25.dat", {entry, "Print House kod012"});
    auto& pad = openPad();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pad));
    pad.Combo3->setListIndex(0);
    const velmora::ui::EntryLineEdit* line = pad.Combo3->entryLine();
    // A precondition: the entry must be wider than the edit line's text area.
    ASSERT_GT(line->fontMetrics().horizontalAdvance(entry), line->textArea().width())
        << "too long for the box";

    EXPECT_EQ(pad.Combo3->Text(), entry);
    EXPECT_EQ(pad.Combo3->toolTip(), entry);
    for (const QString& part : {u"דפוס הצפון"_s, u"kod042"_s}) {
        // paintedSpan gives the horizontal pixel range where the part was painted; both ends must
        // lie within the text area.
        const auto [from, to] = paintedSpan(line, part);
        EXPECT_GE(from, line->textArea().left()) << part.toStdString();
        EXPECT_LE(to, line->textArea().right() + 1) << part.toStdString();
        // Inside the list's own box, too, not only inside its edit line.
        EXPECT_TRUE(pad.Combo3->rect().contains(line->mapTo(pad.Combo3, QPoint(static_cast<int>(from), 1))));
    }

    pad.Combo3->showPopup();
    QAbstractItemView* view = pad.Combo3->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // One focus-frame margin plus a pixel on each side of the item must still leave room for the
    // whole entry.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QRect item = view->visualRect(view->model()->index(0, 0));
    EXPECT_GE(item.width() - 2 * margin, QFontMetrics(view->font()).horizontalAdvance(entry));
    // Closes the popup so that it does not outlive the test's window.
    pad.Combo3->hidePopup();
}

} // namespace

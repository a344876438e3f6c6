/*
 * Drives an editable combo through scripted sequences and checks the final text, chosen index,
 * number of Click signals and entry count. It also checks how long shop entries show in a narrow
 * box. ComboWindow builds a shown window with the combo, a second line edit to take the focus, and
 * three entries, and counts Click with a spy. Each Step pairs a printable label with an action on
 * that window, and each ComboCase lists steps with expected results, run on a fresh window.
 * ShopListWindow fixes an 11-pixel font and a 193-pixel box so that long entries overflow.
 */
#include "ui/components/EditCombo.h"
#include "ui/components/EntryLineEdit.h"

#include "PaintedText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using velmora::ui::EditCombo;

namespace {

// The list inside a shown window, with a second control to move the focus to, filled with three
// entries the way the program fills its lists.
struct ComboWindow {
    // The entries are added only after the window is shown and active, so filling happens on a
    // live widget just as in the program.
    ComboWindow() {
        auto* layout = new QVBoxLayout(&window);
        combo = new EditCombo(&window);
        other = new QLineEdit(&window);
        layout->addWidget(combo);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // Waiting lets the window become active so that later focus changes and key clicks reach
        // the widgets; the result is ignored, so a window that never activates does not stop the
        // test here.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
        for (const char* entry : {"Alpha", "Beta", "Gamma"})
            combo->AddItem(QString::fromLatin1(entry));
        // The spy is created after filling, so only Click signals caused by a case's steps are
        // counted; this is why fillingChoosesNothing expects zero clicks.
        clicks = std::make_unique<QSignalSpy>(combo, &EditCombo::Click);
    }

    // The editor gets the focus first so the key clicks go in as user typing; leave() later moves
    // the focus to the other line edit.
    void type(const QString& text) {
        combo->lineEdit()->setFocus();
        QTest::keyClicks(combo->lineEdit(), text);
    }
    void key(Qt::Key k) { QTest::keyClick(combo->lineEdit(), k); }
    void leave() { other->setFocus(); }
    // Opens the popup and clicks the centre of the row's cell in the viewport, so the choice goes
    // through the same mouse path a user takes, not through setListIndex.
    void chooseFromDropDown(int index) {
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        const QRect cell = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    QWidget window;
    EditCombo* combo;
    QLineEdit* other;
    std::unique_ptr<QSignalSpy> clicks;
};

// PrintTo prints the label in what, so a failing case names its steps; run acts on the window.
struct Step {
    std::string what;
    std::function<void(ComboWindow&)> run;
};

Step setIndex(int i) {
    return {"setListIndex(" + std::to_string(i) + ")", [i](ComboWindow& w) {
                w.combo->setListIndex(i);
            }};
}
// The lambda keeps the char pointer, not a copy of the text, so the text must outlive the case;
// every call here passes a string literal.
Step type(const char* text) {
    return {std::string("type ") + text, [text](ComboWindow& w) {
                w.type(QString::fromUtf8(text));
            }};
}
Step key(Qt::Key k, const char* name) {
    return {std::string("key ") + name, [k](ComboWindow& w) {
                w.key(k);
            }};
}
Step leave() {
    return {"focus leaves", [](ComboWindow& w) {
                w.leave();
            }};
}
Step setText(const char* text) {
    return {std::string("setText ") + text, [text](ComboWindow& w) {
                w.combo->setText(QString::fromUtf8(text));
            }};
}
Step add(const char* entry) {
    return {std::string("AddItem ") + entry, [entry](ComboWindow& w) {
                w.combo->AddItem(QString::fromUtf8(entry));
            }};
}
Step clear() {
    return {"Clear", [](ComboWindow& w) {
                w.combo->Clear();
            }};
}
Step dropDown(int i) {
    return {"choose from drop-down " + std::to_string(i), [i](ComboWindow& w) {
                w.chooseFromDropDown(i);
            }};
}
// The key goes to the combo itself, not its line edit, so it moves the choice in the list: from
// index 0 it picks Beta at index 1 and adds a second click.
Step arrowDown() {
    return {"arrow down on the list", [](ComboWindow& w) {
                QTest::keyClick(w.combo, Qt::Key_Down);
            }};
}

// text, index and clicks are the expected end state; count defaults to the three entries
// ComboWindow adds, so only cases that add or clear set it.
struct ComboCase {
    std::string name;
    std::vector<Step> steps;
    QString text;
    int index;
    int clicks;
    int count = 3;
};

// Google Test uses this overload to print the parameter, giving the case name followed by each
// step's label in brackets.
void PrintTo(const ComboCase& c, std::ostream* os) {
    *os << c.name << ":";
    for (const Step& s : c.steps)
        *os << " [" << s.what << "]";
}

class EditComboRules : public ::testing::TestWithParam<ComboCase> {};

TEST_P(EditComboRules, endsWithTextIndexAndClicks) {
    ComboWindow w;
    for (const Step& step : GetParam().steps)
        step.run(w);
    EXPECT_EQ(w.combo->Text(), GetParam().text);
    EXPECT_EQ(w.combo->ListIndex(), GetParam().index);
    EXPECT_EQ(w.clicks->count(), GetParam().clicks);
    EXPECT_EQ(w.combo->ListCount(), GetParam().count);
}

// The name generator uses each case's name, so names must be unique and made of letters and
// digits. Example: setTextCountsAsTyping picks Gamma (one click), then setText("Gamma") leaves
// index -1 even though the text equals an entry.
INSTANTIATE_TEST_SUITE_P(
    Sequences, EditComboRules,
    ::testing::Values(
        // Filling
        ComboCase{"fillingChoosesNothing", {}, "", -1, 0},
        ComboCase{"addingKeepsTheEditText", {setText("typed"), add("Delta")}, "typed", -1, 0, 4},
        ComboCase{"addingKeepsTheChoice", {setIndex(1), add("Delta")}, "Beta", 1, 1, 4},
        ComboCase{"clearEmptiesTextAndChoice", {setIndex(2), clear()}, "", -1, 1, 0},
        ComboCase{"addingAfterClearChoosesNothing", {setIndex(2), clear(), add("Delta")}, "", -1, 1, 1},
        ComboCase{"addingToAnEmptiedListKeepsTypedText", {clear(), type("De"), add("Delta")}, "De", -1, 0, 1},
        // The program choosing
        ComboCase{"setIndexChooses", {setIndex(1)}, "Beta", 1, 1},
        ComboCase{"setIndexAgainClicksAgain", {setIndex(1), setIndex(1)}, "Beta", 1, 2},
        ComboCase{"setIndexRestoresTheEntryAfterTyping", {setIndex(1), type("x"), setIndex(1)}, "Beta", 1, 2},
        ComboCase{"setIndexMinusOneChoosesNothing", {setIndex(1), setIndex(-1)}, "", -1, 1},
        ComboCase{"setIndexOutOfRangeChangesNothing", {setIndex(1), setIndex(3), setIndex(-2)}, "Beta", 1, 1},
        ComboCase{"setTextCountsAsTyping", {setIndex(2), setText("Gamma")}, "Gamma", -1, 1},
        // The user typing
        ComboCase{"typingAnEntrysTextIsNoChoice", {type("Beta")}, "Beta", -1, 0},
        ComboCase{"typingAnEntrysTextAndEnter", {type("Beta"), key(Qt::Key_Return, "Enter")}, "Beta", -1, 0},
        ComboCase{"typingAnEntrysTextAndLeaving", {type("Gamma"), leave()}, "Gamma", -1, 0},
        // A chosen entry shows from its start, with the cursor there; End moves it behind.
        ComboCase{"typingAfterAChoice", {setIndex(0), key(Qt::Key_End, "End"), type("!")}, "Alpha!", -1, 1},
        ComboCase{"typingAfterAChoiceWritesAtItsStart", {setIndex(0), type("!")}, "!Alpha", -1, 1},
        ComboCase{"erasingBackToTheEntry",
                  {setIndex(0), type("x"), key(Qt::Key_Backspace, "Backspace")},
                  "Alpha",
                  -1,
                  1},
        ComboCase{"typingAPrefixCompletesNothing", {type("Ga"), leave()}, "Ga", -1, 0},
        // The user choosing
        ComboCase{"dropDownChoice", {dropDown(2)}, "Gamma", 2, 1},
        ComboCase{
            "dropDownChoiceOfTheSameEntryAfterTyping", {setIndex(2), type("x"), dropDown(2)}, "Gamma", 2, 2},
        ComboCase{"dropDownChoiceAfterTypingAnotherEntry", {type("Alpha"), dropDown(1)}, "Beta", 1, 1},
        ComboCase{"keyboardChoice", {setIndex(0), arrowDown()}, "Beta", 1, 2}),
    [](const ::testing::TestParamInfo<ComboCase>& p) { return p.param.name; });

// Duplicates, entries differing only in case, a leading blank and Hebrew text all stay in adding
// order, with nothing sorted or merged; List gives an empty string for any index outside 0 to
// count-1, here 6 and -1.
TEST(EditCombo, entriesKeepTheOrderTheyWereAddedIn) {
    EditCombo combo;
    for (const char* entry : {"tel aviv", "Haifa", "haifa", "Haifa", "אשדוד", " Eilat"})
        combo.AddItem(QString::fromUtf8(entry));
    ASSERT_EQ(combo.ListCount(), 6);
    EXPECT_EQ(combo.List(0), "tel aviv");
    EXPECT_EQ(combo.List(2), "haifa");
    EXPECT_EQ(combo.List(3), "Haifa");
    EXPECT_EQ(combo.List(4), QString::fromUtf8("אשדוד"));
    EXPECT_EQ(combo.List(5), " Eilat");
    EXPECT_EQ(combo.List(6), "");
    EXPECT_EQ(combo.List(-1), "");
}

// The print-shop list runs its reaction on every choice; the reaction sees the new entry.
TEST(EditCombo, theChoiceNotificationSeesTheChosenEntry) {
    // The handler reads Text and ListIndex while Click is being emitted, so the expected list
    // shows that both are already updated when the signal fires, for each of the two choices.
    EditCombo combo;
    combo.AddItem("A kod001");
    combo.AddItem("B kod002");
    QStringList seen;
    QObject::connect(&combo, &EditCombo::Click,
                     [&] { seen << combo.Text() + "/" + QString::number(combo.ListIndex()); });
    combo.setListIndex(1);
    combo.setListIndex(0);
    EXPECT_EQ(seen, (QStringList{"B kod002/1", "A kod001/0"}));
}

} // namespace

// ---- Print-shop entries longer than the box ----

using namespace Qt::Literals::StringLiterals;
using velmora::testing::paintedSpan;
using velmora::ui::EntryLineEdit;

namespace {

// Both long entries end in a code and are wider than the 193-pixel box, so they show shortened;
// the third entry fits whole.
const QString kLongHebrew = u"דפוס הצפון - שד' הנשיא 12 חיפה kod042"_s;
const QString kLongLatin = u"Print House Tel-Aviv, Rothschild Blvd 5 kod012"_s;

// A shop list as narrow as the order pad's, in a shown window, with the program's list font.
struct ShopListWindow {
    // Font, box geometry and setKeepsShopCode are fixed before the entries are added, so each
    // entry is measured under the same conditions as in the test expectations.
    ShopListWindow() {
        window.resize(400, 120);
        QFont font = window.font();
        font.setPixelSize(11);
        window.setFont(font);
        combo = new EditCombo(&window);
        combo->setGeometry(10, 10, 193, 21);
        other = new QLineEdit(&window);
        other->setGeometry(10, 60, 100, 21);
        combo->setKeepsShopCode(true);
        for (const QString& entry : {kLongHebrew, kLongLatin, u"Short kod007"_s})
            combo->AddItem(entry);
        window.show();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&window);
    }
    QWidget window;
    EditCombo* combo;
    QLineEdit* other;
};

} // namespace

// name_start and code are the two parts that must stay painted inside the text area after
// shortening.
struct ShownEntryCase {
    std::string name;
    int entry;
    QString name_start; // the start of the shop's name that stays in sight
    QString code;       // the code, whole
};

void PrintTo(const ShownEntryCase& c, std::ostream* os) {
    *os << c.name;
}

class ShownShopEntry : public ::testing::TestWithParam<ShownEntryCase> {};

// For each part, its painted span must lie within the text area. area.right() + 1 is the exclusive
// right edge, because QRect::right is left + width - 1. If the whole entry is wider than the area,
// the shown text must contain an ellipsis, U+2026; otherwise it must equal the entry exactly.
TEST_P(ShownShopEntry, keepsTheStartOfTheNameAndTheCodeInsideTheBox) {
    const ShownEntryCase& c = GetParam();
    ShopListWindow w;
    w.combo->setListIndex(c.entry);
    const EntryLineEdit* line = w.combo->entryLine();
    const QRect area = line->textArea();
    const QString entry = w.combo->List(c.entry);

    // The full entry stays the combo's text and tooltip even while the line shows a shortened
    // form.
    EXPECT_EQ(w.combo->Text(), entry) << "the box holds the whole entry";
    EXPECT_EQ(w.combo->toolTip(), entry);
    for (const QString& part : {c.name_start, c.code}) {
        const auto [from, to] = paintedSpan(line, part);
        EXPECT_GE(from, area.left()) << part.toStdString();
        EXPECT_LE(to, area.right() + 1) << part.toStdString();
    }
    if (line->fontMetrics().horizontalAdvance(entry) > area.width()) {
        EXPECT_TRUE(line->shownText().contains(QChar(0x2026))) << "a shortened entry says so";
    } else {
        EXPECT_EQ(line->shownText(), entry);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, ShownShopEntry,
                         ::testing::Values(ShownEntryCase{"hebrew", 0, u"דפוס הצפון"_s, u"kod042"_s},
                                           ShownEntryCase{"latin", 1, u"Print House"_s, u"kod012"_s},
                                           ShownEntryCase{"fitsWhole", 2, u"Short"_s, u"kod007"_s}),
                         [](const auto& p) { return p.param.name; });

// Typing into the box makes it an edit line with the whole text, whose tooltip follows it; leaving
// the box shows the shortened form again.
TEST(ShopEntryBox, isAPlainEditLineWhileTheUserEdits) {
    ShopListWindow w;
    w.combo->setListIndex(0);
    EntryLineEdit* line = w.combo->entryLine();
    // The chosen Hebrew entry is too wide for the box, so it starts out shortened.
    ASSERT_TRUE(line->showsShortened());
    line->setFocus();
    ASSERT_TRUE(line->hasFocus());
    EXPECT_TRUE(line->showsShortened()) << "the focus alone changes nothing";
    // End is the first key that switches to the whole text; the focus alone leaves the shortened
    // form.
    QTest::keyClick(line, Qt::Key_End);
    EXPECT_FALSE(line->showsShortened());
    QTest::keyClicks(line, u"x"_s);
    // The tooltip follows the edited text, not only the chosen entry.
    EXPECT_EQ(w.combo->Text(), kLongHebrew + u'x');
    EXPECT_EQ(w.combo->toolTip(), kLongHebrew + u'x');
    w.other->setFocus();
    EXPECT_TRUE(line->showsShortened());
    // Choosing another entry sets the tooltip to that entry in full.
    w.combo->setListIndex(1);
    EXPECT_EQ(w.combo->toolTip(), kLongLatin);
}

// The drop-down is wide enough for every entry, whole, though the box is narrower.
TEST(ShopEntryBox, theDropDownShowsEveryEntryWhole) {
    ShopListWindow w;
    w.combo->showPopup();
    QAbstractItemView* view = w.combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QFontMetrics metrics(view->font());
    // Each side of a cell loses the focus-frame margin plus one pixel, so the text must fit in the
    // item width minus twice this value.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    for (int i = 0; i < w.combo->ListCount(); ++i) {
        const QRect item = view->visualRect(view->model()->index(i, 0));
        EXPECT_GE(item.width() - 2 * margin, metrics.horizontalAdvance(w.combo->List(i))) << i;
        EXPECT_LE(item.right(), view->viewport()->width()) << i;
    }
    // The popup must be wider than the combo box itself, since each entry has to fit whole.
    EXPECT_GT(view->width(), w.combo->width()) << "wider than the box";
    EXPECT_NE(view->textElideMode(), Qt::ElideMiddle);
    w.combo->hidePopup();
}

// The shortened form keeps what it can: the code whole while a few letters of the name fit
// beside it, otherwise the start of the entry.
struct ShortenCase {
    std::string name;
    QString entry;
    int width; // in average character widths
    QString expected;
};

void PrintTo(const ShortenCase& c, std::ostream* os) {
    *os << c.name;
}

class ShortenKeepingCode : public ::testing::TestWithParam<ShortenCase> {};

// The width is counted in average character widths of an 11-pixel font, so a case's width of 22
// means 22 times averageCharWidth. The result must fit that width, end with the expected tail and
// begin with the entry's first three characters.
TEST_P(ShortenKeepingCode, fitsTheWidth) {
    const ShortenCase& c = GetParam();
    QFont font;
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    const int width = c.width * metrics.averageCharWidth();
    const QString shown = EntryLineEdit::shortenKeepingCode(c.entry, metrics, width);
    EXPECT_LE(metrics.horizontalAdvance(shown), width);
    EXPECT_TRUE(shown.endsWith(c.expected)) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(c.entry.left(3))) << shown.toStdString();
}

// fits keeps the whole entry at 40 widths. nameCut keeps "… kod101" after the name's start.
// blanksBeforeTheCode keeps all four blanks before the code. noCode has no code, so it ends in an
// ellipsis. tooNarrowForTheCode, at 8 widths, drops the code and keeps the entry's start with an
// ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortenKeepingCode,
    ::testing::Values(ShortenCase{"fits", u"Short kod007"_s, 40, u"Short kod007"_s},
                      ShortenCase{"nameCut", u"מכון העתקות גדול מאוד בצפון kod101"_s, 22, u"… kod101"_s},
                      ShortenCase{"blanksBeforeTheCode", u"Copy Center Jerusalem    kod031"_s, 18,
                                  u"    kod031"_s},
                      ShortenCase{"noCode", u"Copy Center Jerusalem and Sons"_s, 14, u"…"_s},
                      ShortenCase{"tooNarrowForTheCode", u"Copy Center Jerusalem kod031"_s, 8, u"…"_s}),
    [](const auto& p) { return p.param.name; });

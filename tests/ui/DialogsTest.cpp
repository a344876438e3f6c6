#include "ui/components/Dialogs.h"
#include "ui/components/DialogHooks.h"
#include "ui/components/FileDialog.h"
#include "ui/components/MessageBox.h"

#include "ModalDialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

using namespace Qt::Literals::StringLiterals;
using velmora::testing::pressOpen;
using velmora::testing::whenModalShows;
using velmora::ui::DialogHooks;
using velmora::ui::Dialogs;
using velmora::ui::FileDialog;
using velmora::ui::MessageBox;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

struct FilterCase {
    std::string name;
    QString filterList;
    QString qtFilter;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class FilterConversion : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterConversion, becomesQtsSyntax) {
    EXPECT_EQ(FileDialog::toQtFilter(GetParam().filterList), GetParam().qtFilter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterConversion,
    ::testing::Values(FilterCase{"plotFiles", "Plot file|*.plt|All files|*.*",
                                 "Plot file (*.plt);;All files (*)"},
                      FilterCase{"severalPatterns", "Pictures|*.png;*.jpg", "Pictures (*.png *.jpg)"},
                      FilterCase{"descriptionWithoutPattern", "Plot file|*.plt|Other", "Plot file (*.plt)"},
                      FilterCase{"emptyPattern", "Nothing||Plot file|*.plt", "Plot file (*.plt)"},
                      FilterCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<FilterCase>& p) { return p.param.name; });

TEST(DialogHooks, recordMessagesAndAnswerFileDialogsInOrder) {
    DialogHooks::Scope hooks;
    Dialogs::message(nullptr, QString::fromUtf8("לא נקבא מכונ העתקות!"));
    Dialogs::message(nullptr, "Problems of Internet!!!");
    EXPECT_EQ(DialogHooks::shownMessages(),
              (QStringList{QString::fromUtf8("לא נקבא מכונ העתקות!"), "Problems of Internet!!!"}));

    DialogHooks::setNextFiles({"/plots/A1.PLT", "/plots/B2.PLT"});
    DialogHooks::setNextCancel();
    EXPECT_EQ(Dialogs::openFiles(nullptr), (QStringList{"/plots/A1.PLT", "/plots/B2.PLT"}));
    EXPECT_EQ(Dialogs::openFiles(nullptr), QStringList());
    EXPECT_EQ(Dialogs::openFiles(nullptr), QStringList()); // nothing queued: cancelled
    EXPECT_EQ(DialogHooks::shownFileDialogs(), QStringList(3, "Plot file (*.plt);;All files (*)"));
}

TEST(DialogHooks, aScopeLeavesNothingBehind) {
    {
        DialogHooks::Scope hooks;
        Dialogs::message(nullptr, "x");
        DialogHooks::setNextFiles({"/a.plt"});
    }
    EXPECT_FALSE(DialogHooks::active());
    EXPECT_TRUE(DialogHooks::shownMessages().isEmpty());
    DialogHooks::Scope again;
    EXPECT_EQ(Dialogs::openFiles(nullptr), QStringList());
}

// The text a message box's rich text reads as, the isolation marks taken out.
QString plainOf(const QString& markup) {
    QTextDocument document;
    document.setHtml(markup);
    QString text = document.toPlainText();
    text.remove(u'\u2066').remove(u'\u2069');
    return text;
}

// The pieces of a message that the box isolates, in order.
QStringList isolatedIn(const QString& markup) {
    QTextDocument document;
    document.setHtml(markup);
    const QString text = document.toPlainText();
    QStringList pieces;
    for (qsizetype at = text.indexOf(u'\u2066'); at >= 0; at = text.indexOf(u'\u2066', at + 1))
        pieces << text.mid(at + 1, text.indexOf(u'\u2069', at) - at - 1);
    return pieces;
}

struct MessagePieces {
    const char* name;
    QString text;
    QStringList isolated;
};

void PrintTo(const MessagePieces& c, std::ostream* os) {
    *os << c.name;
}

class MessageMarkup : public ::testing::TestWithParam<MessagePieces> {};

// Paths, addresses and file names read whole, left to right, whatever the Hebrew around them;
// the text itself stays as it was.
TEST_P(MessageMarkup, isolatesPathsAndAddressesAndKeepsTheText) {
    // Wide enough for every line: the text comes back as it was.
    const QString markup = Dialogs::messageMarkup(GetParam().text, QFontMetrics(QFont()), 100000);
    EXPECT_EQ(isolatedIn(markup), GetParam().isolated) << markup.toStdString();
    QString expected = GetParam().text;
    expected.remove(u'\u2066').remove(u'\u2069');
    EXPECT_EQ(plainOf(markup), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageMarkup,
    ::testing::Values(
        MessagePieces{"folder",
                      u"לא ניתן לכתוב בתיקייה /home/user/.local/share/velmora/data: Permission denied"_s,
                      {"/home/user/.local/share/velmora/data"}},
        MessagePieces{
            "addresses",
            u"השרת הראשי \u2066http://127.0.0.1:8080\u2069: אין קשר עם השרת (http://127.0.0.1:8080/in1.html)"_s,
            {"http://127.0.0.1:8080", "http://127.0.0.1:8080/in1.html"}},
        MessagePieces{"file_name", u"לא ניתן לכתוב את הקובץ vl1.html: הדיסק מלא"_s, {"vl1.html"}},
        MessagePieces{
            "windows_path", u"מסמך ההזמנה נמצא בקובץ C:\\velmora\\vl1.html."_s, {"C:\\velmora\\vl1.html"}},
        MessagePieces{
            "e_mail", u"הכתובת של מכון ההעתקות: tzafon@tzafon-print.co.il"_s, {"tzafon@tzafon-print.co.il"}},
        MessagePieces{"several_lines",
                      u"Problems of Internet!!!\nשרת הגיבוי 10.0.0.2:8081: timeout"_s,
                      {"10.0.0.2:8081"}},
        MessagePieces{"hebrew_only", u"לא נקבא מכונ העתקות!"_s, {}},
        MessagePieces{"latin_words", u"Problems of Internet!!!"_s, {}},
        MessagePieces{"doubled_blank", u"מספר של  דפוס הצפון kod042"_s, {}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A long path in a message stays on one line: the lines break between words, never at a slash
// in the middle of the path, while the Hebrew around it wraps.
TEST(MessageMarkup, aLongPathIsNeverBrokenOverTwoLines) {
    const QString path = QStringLiteral("/home/office-user/.local/share/velmora/data/archive/000042.html");
    const QString text = u"לא ניתן לכתוב את מסמך ההזמנה כפי שנשלח בקובץ "_s + path +
                         u" כי אין די מקום פנוי בדיסק של תיקיית הנתונים, ולכן יש לפנות מקום ולנסות שוב."_s;
    const QFontMetrics metrics{QFont()};
    for (const int width : {150, 300, 460}) {
        SCOPED_TRACE(width);
        const QStringList lines = plainOf(Dialogs::messageMarkup(text, metrics, width)).split(u'\n');
        EXPECT_GT(lines.size(), 1) << "the sentence wraps";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const QString& line) { return line.contains(path); }),
                  1)
            << "the path stands whole on one line: " << lines.join(u'|').toStdString();
        for (const QString& line : lines) {
            if (!line.contains(path)) {
                EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
            }
        }
    }
}

// Every line of a message reads in the direction of its first letter outside the paths and
// addresses: a Hebrew line that begins with a path is still a right-to-left line.
TEST(MessageMarkup, eachLineReadsInTheDirectionOfItsFirstLetter) {
    const QString text = u"Problems of Internet!!!\n"
                         u"\u2066/home/user/data\u2069: אין די מקום פנוי בדיסק.\n"
                         u"השרת הראשי http://127.0.0.1:8080: Connection refused"_s;
    QTextDocument document;
    document.setHtml(Dialogs::messageMarkup(text, QFontMetrics(QFont()), 100000));
    QList<Qt::LayoutDirection> directions;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        directions << block.textDirection();
    EXPECT_EQ(directions, (QList<Qt::LayoutDirection>{Qt::LeftToRight, Qt::RightToLeft, Qt::RightToLeft}));
}

// Laid out, a path in a Hebrew sentence reads left to right, its characters one after the other,
// and stands where the sentence puts it: to the left of the Hebrew word before it.
TEST(MessageMarkup, aPathReadsLeftToRightInsideARightToLeftLine) {
    const QString path = QStringLiteral("/home/user/data/vl1.html");
    QTextDocument document;
    document.setHtml(Dialogs::messageMarkup(u"לא ניתן לכתוב את הקובץ "_s + path + u": הדיסק מלא."_s,
                                            QFontMetrics(QFont()), 100000));
    document.setTextWidth(100000);
    (void)document.size();
    const QTextBlock block = document.begin();
    const QString text = block.text();
    const QTextLine line = block.layout()->lineAt(0);
    const int start = static_cast<int>(text.indexOf(path));
    ASSERT_GE(start, 0);
    // (The cursor at the run's first character stands at its boundary with the Hebrew run.)
    for (int i = start + 2; i < start + path.size(); ++i)
        EXPECT_GT(line.cursorToX(i), line.cursorToX(i - 1)) << "character " << i - start << " of the path";
    const int word = static_cast<int>(text.indexOf(u"הקובץ"_s));
    EXPECT_LT(line.cursorToX(start + static_cast<int>(path.size()) - 1), line.cursorToX(word + 4));
}

// Without hooks the real box comes up: modal, OK only, the program's name as title, right to left;
// its text can be selected and copied.
TEST(Dialogs, theMessageBoxIsModalWithOkOnlyAndRightToLeft) {
    const QString text = QString::fromUtf8("[אין קשר]טעות! תלחץ עוד פעם!");
    bool seen = false;
    whenModalShows<MessageBox>([&](MessageBox* box) {
        seen = true;
        EXPECT_EQ(plainOf(box->textLabel()->text()), text);
        EXPECT_TRUE(box->textLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_FALSE(box->textLabel()->wordWrap()) << "the lines are broken by the markup, never again";
        EXPECT_EQ(box->windowTitle(), "Velmora");
        EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(box->buttons()->standardButtons(), QDialogButtonBox::Ok);
        box->buttons()->button(QDialogButtonBox::Ok)->click();
    });
    Dialogs::message(nullptr, text);
    EXPECT_TRUE(seen);
}

// The dialog's entry for a file name, once the dialog's model has read the directory.
QModelIndex entryFor(const QAbstractItemView* view, const QString& name) {
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex entry = model->index(row, 0, view->rootIndex());
        if (entry.data().toString() == name)
            return entry;
    }
    return {};
}

// The real dialog offers the two filters, and several existing files are chosen in its file view
// as a user chooses them: a click on one, a Ctrl+click on another.
TEST(Dialogs, theFileDialogTakesSeveralPlotFilesChosenWithTheMouse) {
    QTemporaryDir dir;
    for (const char* name : {"A1.PLT", "B 2.plt", "C3.plt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    whenModalShows<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->nameFilters(), (QStringList{"Plot file (*.plt)", "All files (*)"}));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        dialog->setDirectory(dir.path());
        // The list or the details view, whichever the dialog shows.
        QAbstractItemView* view = nullptr;
        for (QAbstractItemView* candidate : dialog->findChildren<QAbstractItemView*>()) {
            if (candidate->isVisible() &&
                (candidate->objectName() == u"listView" || candidate->objectName() == u"treeView"))
                view = candidate;
        }
        QModelIndex first, second;
        // The file system model lists the folder in a thread of its own: slow on a loaded machine.
        const bool listed = view && QTest::qWaitFor(
                                        [&] {
                                            first = entryFor(view, "A1.PLT");
                                            second = entryFor(view, "B 2.plt");
                                            return first.isValid() && second.isValid();
                                        },
                                        20000);
        EXPECT_TRUE(listed) << "the dialog does not list the two files";
        if (listed) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              view->visualRect(second).center());
        }
        pressOpen(dialog);
    });
    QStringList chosen = Dialogs::openFiles(nullptr);
    chosen.sort();
    EXPECT_EQ(chosen, (QStringList{dir.filePath("A1.PLT"), dir.filePath("B 2.plt")}));
}

TEST(Dialogs, aCancelledFileDialogChoosesNothing) {
    whenModalShows<QFileDialog>([](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    EXPECT_EQ(Dialogs::openFiles(nullptr), QStringList());
}

} // namespace

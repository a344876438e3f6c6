/*
 * Tests how the shop directory is read. `parseShopRecord` splits one record's text into a
 * `ShopInfo` holding name, code, telephone, fax, e-mail and address. `directoryRecords` joins the
 * shop lines of ruf25.dat with the detail lines of ruf27.dat by code. `readShopDirectory` reads
 * both files from a `DataDir` and gives the shops with a note, or an error message when there are
 * no shops. The `PrintTo` overloads make failure output readable, and `lines` builds file bytes as
 * CP1255 with CRLF line ends.
 */
#include "tools/ShopDirectory.h"

#include "data/Cp1255.h"
#include "data/FileIo.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::Literals::StringLiterals;
using velmora::data::DataDir;
using velmora::data::toCp1255;
using velmora::data::writeFileAtomic;
using velmora::tools::ShopInfo;

// Lets gtest print QStrings as text in failure messages instead of as an opaque object.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace velmora::tools {
// Declared in the namespace of `ShopInfo` so that argument-dependent lookup finds it when gtest
// prints a `ShopInfo`.
void PrintTo(const ShopInfo& s, std::ostream* os) {
    *os << "{name " << s.name.toStdString() << " | code " << s.code.toStdString() << " | tel "
        << s.telephone.toStdString() << " | fax " << s.fax.toStdString() << " | email "
        << s.email.toStdString() << " | address " << s.address.toStdString() << "}";
}
} // namespace velmora::tools

namespace {

// The braces in `expected` follow the aggregate order in the field comment, with `{}` meaning the
// part is absent.
struct RecordCase {
    std::string name;
    QString record;
    ShopInfo expected; // name, code, telephone, fax, e-mail, address
};

// Prints only the case name, so a failing row is named without dumping its Hebrew record.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class ShopRecord : public ::testing::TestWithParam<RecordCase> {};

// Comparing the whole `ShopInfo` checks every part at once, including those that must stay empty.
TEST_P(ShopRecord, partsAsTheDirectoryHoldsThem) {
    EXPECT_EQ(velmora::tools::parseShopRecord(GetParam().record), GetParam().expected);
}

// In asServed, the text before " - " is the name, the text between the dash and kod is the
// address, and the digits after kod become the code as text, keeping the leading zero in "042".
// The number after the telephone label is the telephone and the text after "EM:" the e-mail.
// "EM:&nbsp;" leaves the e-mail empty, runs of spaces collapse, a combined telephone/fax label
// fills both parts, and "Kodmor" with a capital K is not the code.
INSTANTIATE_TEST_SUITE_P(
    Records, ShopRecord,
    ::testing::Values(
        // As the web service writes its records: name - address kodNNN details EM:address.
        RecordCase{"asServed",
                   u"דפוס הצפון - שד' הנשיא 12 חיפה kod042 טל' 04-8523311 EM:tzafon@tzafon-print.co.il"_s,
                   {u"דפוס הצפון"_s,
                    u"042"_s,
                    u"04-8523311"_s,
                    {},
                    u"tzafon@tzafon-print.co.il"_s,
                    u"שד' הנשיא 12 חיפה"_s}},
        RecordCase{"noEmail",
                   u"מכון העתקות שמש - רח' הרצל 45 באר שבע kod215 טל' 08-6277410 EM:&nbsp;"_s,
                   {u"מכון העתקות שמש"_s, u"215"_s, u"08-6277410"_s, {}, {}, u"רח' הרצל 45 באר שבע"_s}},
        RecordCase{
            "withFax",
            u"פלוטר סנטר - רח' ז'בוטינסקי 7 רמת גן kod330 טל' 03-6137744 פקס 03-6137745 EM:plot@plotcenter.co.il"_s,
            {u"פלוטר סנטר"_s, u"330"_s, u"03-6137744"_s, u"03-6137745"_s, u"plot@plotcenter.co.il"_s,
             u"רח' ז'בוטינסקי 7 רמת גן"_s}},
        RecordCase{
            "oddSpacing",
            u"  העתקות אור   -   רח' יפו 97   ירושלים  kod101   טל:02-6251234   פקס'  02-6251235  EM: orders@or-print.co.il "_s,
            {u"העתקות אור"_s, u"101"_s, u"02-6251234"_s, u"02-6251235"_s, u"orders@or-print.co.il"_s,
             u"רח' יפו 97 ירושלים"_s}},
        RecordCase{"tabsBetweenParts",
                   u"Plot\tPoint\tkod044\tTel.\t03-5550044\tEM:plot@point.example"_s,
                   {u"Plot Point"_s, u"044"_s, u"03-5550044"_s, {}, u"plot@point.example"_s, {}}},
        // A dash inside a word is no separator.
        RecordCase{
            "latin",
            u"Print House Tel-Aviv kod012 Tel 03-5550012 FAX: 03-5550013 EM:orders@printhouse.example"_s,
            {u"Print House Tel-Aviv"_s,
             u"012"_s,
             u"03-5550012"_s,
             u"03-5550013"_s,
             u"orders@printhouse.example"_s,
             {}}},
        RecordCase{"telephoneAndFaxInOne",
                   u"שרטוטי השרון kod777 טל/פקס 09-7653322 EM:sharon@sharon-plot.co.il"_s,
                   {u"שרטוטי השרון"_s,
                    u"777"_s,
                    u"09-7653322"_s,
                    u"09-7653322"_s,
                    u"sharon@sharon-plot.co.il"_s,
                    {}}},
        RecordCase{"twoTelephones",
                   u"אופק kod512 טלפון: 09-8624455 09-8624456 EM:ofek@ofek-plot.co.il"_s,
                   {u"אופק"_s, u"512"_s, u"09-8624455 09-8624456"_s, {}, u"ofek@ofek-plot.co.il"_s, {}}},
        RecordCase{"telephoneWithoutLabel",
                   u"Copy Center Jerusalem kod031 02-5550031 EM:copy@center.example"_s,
                   {u"Copy Center Jerusalem"_s, u"031"_s, u"02-5550031"_s, {}, u"copy@center.example"_s, {}}},
        // Whatever else the details say stays, in the address column: an address given there, a
        // modem's number with its label, a word that begins like a label.
        RecordCase{
            "addressAmongTheDetails",
            u"מכון הגליל kod618 רח' הגליל 14 כרמיאל טל' 04-9887700 מודם 04-9887701 EM:&nbsp;"_s,
            {u"מכון הגליל"_s, u"618"_s, u"04-9887700"_s, {}, {}, u"רח' הגליל 14 כרמיאל מודם 04-9887701"_s}},
        RecordCase{"wordLikeALabel",
                   u"Plot kod002 Telaviv branch 03-1234567 EM:x@plot.example"_s,
                   {u"Plot"_s, u"002"_s, u"03-1234567"_s, {}, u"x@plot.example"_s, u"Telaviv branch"_s}},
        RecordCase{"emailWithoutEM",
                   u"Print kod001 Tel 03-1234567 print@example.com"_s,
                   {u"Print"_s, u"001"_s, u"03-1234567"_s, {}, u"print@example.com"_s, {}}},
        // The first lower-case "kod" is the code's.
        RecordCase{"kodInTheName",
                   u"Kodmor Print kod123 Tel 03-1234567 EM:&nbsp;"_s,
                   {u"Kodmor Print"_s, u"123"_s, u"03-1234567"_s, {}, {}, {}}},
        RecordCase{"shortCode", u"X kod12"_s, {u"X"_s, u"12"_s, {}, {}, {}, {}}},
        RecordCase{"shortCodeThenDetails",
                   u"X kod7 Tel 03-1234567"_s,
                   {u"X"_s, u"7"_s, u"03-1234567"_s, {}, {}, {}}},
        // Parts that cannot be told apart: the whole text is the name.
        RecordCase{"noKod",
                   u"רשימה מעודכנת - טל' 03-5551234"_s,
                   {u"רשימה מעודכנת - טל' 03-5551234"_s, {}, {}, {}, {}, {}}}),
    [](const auto& p) { return p.param.name; });

// Encodes each text in CP1255 and ends it with CRLF, as the directory files hold them; an empty
// text becomes a bare CRLF line.
QByteArray lines(const QStringList& texts) {
    QByteArray bytes;
    for (const QString& text : texts)
        bytes += toCp1255(text) + "\r\n";
    return bytes;
}

// ruf25.dat and ruf27.dat hold each record split at its "kod"; joined again, each entry gets the
// details with its code, wherever they stand.
TEST(ShopDirectoryFiles, joinEachEntryWithItsDetails) {
    // The blank line is skipped, a line without kod is kept whole, a shop without details is kept
    // unchanged, and the stars line ends the list, so "After kod001" is dropped even though ruf27
    // has details for it.
    const QByteArray shops =
        lines({u"דפוס הצפון - חיפה kod042"_s, u"Print House kod012"_s, u""_s, u"No Code Shop"_s,
               u"Missing Details kod099"_s, u"***"_s, u"After kod001"_s});
    // Details are found by code value rather than by position: "kod12" joins with the shop
    // "kod012", and the joined text takes the detail line's "kod12" spelling. The entry for kod001
    // stays unused.
    const QByteArray details = lines({u"kod042 טל' 04-8523311 EM:tzafon@example.co.il"_s,
                                      u"kod001 EM:after@x"_s, u"kod12 Tel 03-5550012 EM:&nbsp;"_s});
    EXPECT_EQ(velmora::tools::directoryRecords(shops, details),
              (QList<QString>{u"דפוס הצפון - חיפה kod042 טל' 04-8523311 EM:tzafon@example.co.il"_s,
                              u"Print House kod12 Tel 03-5550012 EM:&nbsp;"_s, u"No Code Shop"_s,
                              u"Missing Details kod099"_s}));
    // Without a details file, the records are the shop lines alone under the same skipping and
    // stop rules.
    EXPECT_EQ(velmora::tools::directoryRecords(shops, std::nullopt),
              (QList<QString>{u"דפוס הצפון - חיפה kod042"_s, u"Print House kod012"_s, u"No Code Shop"_s,
                              u"Missing Details kod099"_s}));
}

// Each test gets its own temporary directory, and `put` writes through the atomic file writer and
// asserts that the write succeeded.
class ShopDirectoryDir : public ::testing::Test {
protected:
    void put(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(writeFileAtomic(dir.file(name), bytes).ok());
    }
    QTemporaryDir tmp;
    DataDir dir{tmp.path()};
};

TEST_F(ShopDirectoryDir, readsEveryShopWithItsDetails) {
    put(u"ruf25.dat"_s, lines({u"דפוס הצפון - שד' הנשיא 12 חיפה kod042"_s, u"Print House kod012"_s}));
    put(u"ruf27.dat"_s,
        lines({u"kod042 טל' 04-8523311 EM:tzafon@tzafon-print.co.il"_s, u"kod012 EM:&nbsp;"_s}));
    // Parsing applies to the joined records, so the first shop takes its telephone, e-mail and
    // address from ruf27.dat.
    const velmora::Result<velmora::tools::ShopDirectory> read = velmora::tools::readShopDirectory(dir);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    ASSERT_EQ(read->shops.size(), 2);
    EXPECT_EQ(read->shops.at(0), (ShopInfo{u"דפוס הצפון"_s,
                                           u"042"_s,
                                           u"04-8523311"_s,
                                           {},
                                           u"tzafon@tzafon-print.co.il"_s,
                                           u"שד' הנשיא 12 חיפה"_s}));
    // The details "kod012 EM:&nbsp;" add nothing, so every part except name and code stays empty.
    EXPECT_EQ(read->shops.at(1), (ShopInfo{u"Print House"_s, u"012"_s, {}, {}, {}, {}}));
    // The note stays empty when both files are present.
    EXPECT_TRUE(read->note.isEmpty());
}

// Without the details the shops still show, and the note says what is missing.
TEST_F(ShopDirectoryDir, withoutDetailsTheShopsShowWithANote) {
    // Only ruf25.dat exists, yet reading still succeeds.
    put(u"ruf25.dat"_s, lines({u"Print House kod012"_s}));
    const velmora::Result<velmora::tools::ShopDirectory> read = velmora::tools::readShopDirectory(dir);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read->shops, (QList<ShopInfo>{{u"Print House"_s, u"012"_s, {}, {}, {}, {}}}));
    // The note names the missing details file.
    EXPECT_TRUE(read->note.contains(u"ruf27.dat"_s)) << read->note.toStdString();
}

// No shops to show: a Hebrew message that says how to get the directory.
struct NoShopsCase {
    std::string name;
    // An empty optional means no ruf25.dat is written at all; an empty QByteArray writes an empty
    // file.
    std::optional<QByteArray> shops; // none: no ruf25.dat
};

void PrintTo(const NoShopsCase& c, std::ostream* os) {
    *os << c.name;
}

// Combines the directory fixture with the parameter so that `put` is available to each case.
class NoShops : public ShopDirectoryDir, public ::testing::WithParamInterface<NoShopsCase> {};

TEST_P(NoShops, isAMessageThatSaysWhatToDo) {
    if (GetParam().shops)
        put(u"ruf25.dat"_s, *GetParam().shops);
    // Details are written in every case to show that ruf27.dat alone never yields shops.
    put(u"ruf27.dat"_s, lines({u"kod012 EM:&nbsp;"_s}));
    const velmora::Result<velmora::tools::ShopDirectory> read = velmora::tools::readShopDirectory(dir);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().contains(u"ruf25.dat"_s)) << read.error().toStdString();
    EXPECT_TRUE(read.error().contains(u"Click here - Start!"_s)) << read.error().toStdString();
    // The Hebrew phrase is accepted with or without the definite article.
    EXPECT_TRUE(read.error().contains(u"מכוני העתקות"_s) || read.error().contains(u"מכוני ההעתקות"_s));
}

// The cases are: no file, an empty file, only blank lines, and a stars line first, so the shop
// after it is ignored.
INSTANTIATE_TEST_SUITE_P(Files, NoShops,
                         ::testing::Values(NoShopsCase{"missing", std::nullopt},
                                           NoShopsCase{"empty", QByteArray()},
                                           NoShopsCase{"blankLinesOnly", QByteArray("\r\n  \r\n")},
                                           NoShopsCase{"onlyTheEnd", QByteArray("***\r\nAfter kod001\r\n")}),
                         [](const auto& p) { return p.param.name; });

} // namespace

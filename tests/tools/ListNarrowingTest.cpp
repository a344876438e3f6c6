/*
 * Tests the narrowing of a list file to the entries that begin with typed text. `narrowEntries`
 * takes the typed bytes, the raw bytes of a CRLF list file and a flag for the print-shop list, and
 * returns the matching entries in file order. It returns no value when the typed text is empty, so
 * the caller leaves the list as it was. `narrowEntriesInFile` does the same for a named file in a
 * `DataDir`, taking the typed text as a QString. A missing file offers an empty list, and a
 * character the files cannot hold matches nothing.
 */
#include "tools/ListNarrowing.h"

#include "data/FileIo.h"

#include "order/BytesPrinting.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace velmora::tools;

namespace {

using Entries = QList<QByteArray>;

// One table row: its name becomes the test's name, `file` holds the list's raw bytes, `typed` the
// prefix, `stopsAtAsterisks` chooses whether a stars line ends the list, and `entries` is the
// expected result in file order.
struct NarrowCase {
    const char* name;
    QByteArray file;
    QByteArray typed;
    bool stopsAtAsterisks;
    Entries entries;
};

class Narrowing : public ::testing::TestWithParam<NarrowCase> {};

// Every row types something, so a value must come back; only empty typed text gives none.
TEST_P(Narrowing, offersEntriesBeginningWithTheTypedText) {
    const std::optional<Entries> entries =
        narrowEntries(GetParam().typed, GetParam().file, GetParam().stopsAtAsterisks);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(*entries, GetParam().entries);
}

// "A" matches Alpha and Almond but not Beta, and they keep their order in the file.
const QByteArray kAddresses = "Alpha\r\nBeta\r\nAlmond\r\n";
// With the stop flag, "A" yields only A1 kod001 because the stars line ends the list; without it
// the stars line is merely skipped as a non-match, so A2 kod002 follows.
const QByteArray kShops = "A1 kod001\r\nstop ***\r\nA2 kod002\r\n";

// The rows show that case counts, typed text is not trimmed, duplicates stay, surrounding quotes
// are removed before matching, and a last line without CRLF still counts.
INSTANTIATE_TEST_SUITE_P(
    Table, Narrowing,
    ::testing::Values(
        NarrowCase{"prefix_in_file_order", kAddresses, "A", false, {"Alpha", "Almond"}},
        NarrowCase{"longer_prefix", kAddresses, "Alm", false, {"Almond"}},
        NarrowCase{"case_counts", "Studio\r\n", "stu", false, {}},
        NarrowCase{"longer_than_every_entry", kAddresses, "Almonds", false, {}},
        NarrowCase{"equal_entry_matches", kAddresses, "Beta", false, {"Beta"}},
        NarrowCase{"typed_text_is_not_trimmed", kAddresses, " A", false, {}},
        NarrowCase{"duplicates_kept", "Ann\r\nAnn\r\n", "A", false, {"Ann", "Ann"}},
        NarrowCase{"quotes_removed", "\"Alpha, Inc\"\r\nAlps\r\n", "Alpha,", false, {"Alpha, Inc"}},
        NarrowCase{"last_line_without_line_end", "Ab\r\nAc", "A", false, {"Ab", "Ac"}},
        NarrowCase{"hebrew_prefix", "\xe0\xe1\r\n\xe1\xe0\r\n", "\xe0", false, {"\xe0\xe1"}},
        NarrowCase{"print_shops_stop_at_stars", kShops, "A", true, {"A1 kod001"}},
        NarrowCase{"other_lists_read_to_the_end", kShops, "A", false, {"A1 kod001", "A2 kod002"}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// No value here is distinct from an empty list: empty typed text means "leave the list alone", not
// "nothing matches".
TEST(Narrowing, emptyTypedTextChangesNothing) {
    EXPECT_FALSE(narrowEntries("", kAddresses, false).has_value());
}

TEST(Narrowing, readsTheListFileOfTheDataDirectory) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const velmora::data::DataDir dir(tmp.path());
    // A missing file gives an empty list rather than no value.
    EXPECT_EQ(narrowEntriesInFile(dir, "lis.dat", u"A", false), Entries{}) << "a missing file offers nothing";
    ASSERT_TRUE(velmora::data::writeFileAtomic(tmp.filePath("lis.dat"), kAddresses));
    EXPECT_EQ(narrowEntriesInFile(dir, "lis.dat", u"A", false), (Entries{"Alpha", "Almond"}));
    // Even with the file present, empty typed text still gives no value.
    EXPECT_FALSE(narrowEntriesInFile(dir, "lis.dat", u"", false).has_value());
}

TEST(Narrowing, aTypedCharacterTheFilesCannotHoldMatchesNothing) {
    // Stored, "Aß" would read "A?" and match the entry that really holds a question mark.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const velmora::data::DataDir dir(tmp.path());
    ASSERT_TRUE(velmora::data::writeFileAtomic(tmp.filePath("lis.dat"), "A?b\r\nAb\r\n"));
    EXPECT_EQ(narrowEntriesInFile(dir, "lis.dat", u"A?", false), Entries{"A?b"});
    // "A?" matches only the entry that truly holds a question mark, so the unencodable "Aß" must
    // be rejected rather than stored as "A?".
    EXPECT_EQ(narrowEntriesInFile(dir, "lis.dat", u"A\u00DF", false), Entries{});
}

} // namespace

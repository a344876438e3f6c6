/*
 * Runs the built journal tool as a separate process over journals written into temporary folders,
 * and checks its stdout, stderr and exit status for the export, search, show, archive-check, help
 * and version commands. runTool starts the tool and collects what it printed, order() builds a
 * sample record, and JournalToolTest::journalWith encodes orders into a journal file, optionally
 * followed by the lines of an unfinished record. Export output is compared byte for byte with
 * referenceExport, which rebuilds the CSV or JSON from Journal::scan. The exit statuses checked
 * are 0 for success, 1 for a missing journal or record, 2 for bad arguments, and 3 when a damaged
 * last record is reported after the output.
 */
#include "data/CharCodes.h"
#include "data/Cp1255.h"
#include "data/FileIo.h"
#include "data/Journal.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

using namespace velmora::data;

namespace {

// Holds the result of one tool run; exitCode stays -1 when the tool did not finish normally in
// time, so any test asserting a status fails.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Reads stdout and stderr only after the process has finished, waiting at most 60000 ms.
ToolRun runTool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VELMORA_JOURNAL_TOOL), arguments);
    ToolRun run;
    // A hang past the wait or a crash returns the run with exitCode -1 and both outputs empty.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Sample order n: slot 1 is the number after a blank (n = 2 gives " 2"), slots 4 and 38 hold
// Hebrew text in CP1255, which the tool must turn into UTF-8, and every other slot stays empty.
JournalRecord order(int n) {
    JournalRecord r;
    r.slot(1) = " " + QByteArray::number(n);
    r.slot(2) = "05-03-04";
    r.slot(4) = toCp1255(QStringLiteral(u"מגדל המשרדים"));
    r.slot(13) = "plan.plt";
    r.slot(38) = toCp1255(QStringLiteral(u"רות"));
    return r;
}

class JournalToolTest : public ::testing::Test {
protected:
    // Writes vlt.dat in the fixture's folder. Each extra "49 \r\n" line is one line of a record
    // that never ends, so journalWith(2, 7) gives two complete orders and a damaged third of 7
    // lines. EXPECT is used because ASSERT cannot return a value.
    QString journalWith(int orders, int extraLines = 0) const {
        const QString path = m_tmp.path() + QStringLiteral("/vlt.dat");
        QByteArray text;
        for (int n = 1; n <= orders; ++n)
            text += encodeJournalRecord(order(n));
        for (int i = 0; i < extraLines; ++i)
            text += "49 \r\n";
        EXPECT_TRUE(writeFileAtomic(path, text).ok());
        return path;
    }

    // Folder for the journals, removed together with the fixture.
    QTemporaryDir m_tmp;
};

TEST_F(JournalToolTest, csvHasHeaderAndOneRowPerOrderInUtf8) {
    const ToolRun run = runTool({QStringLiteral("export"), journalWith(2)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    // Splitting on LF leaves each row's CR at its end, which is why the expected row ends carry
    // "\r".
    const QList<QByteArray> rows = run.out.split('\n');
    ASSERT_EQ(rows.size(), 4); // header, two orders, nothing after the last CR LF
    EXPECT_TRUE(rows[0].startsWith("record,order_number,date,account,project,print_shop,recipient_1,"));
    EXPECT_TRUE(rows[0].endsWith(",copy_type_5,handled_for\r"));
    // 39 columns (the record number and 38 slots) give 38 commas.
    EXPECT_EQ(rows[0].count(','), 38);
    // Record 2: the record column "2", slot 1 " 2", the date, the empty account slot 3, then the
    // project from slot 4.
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral(u"2, 2,05-03-04,,מגדל המשרדים,").toUtf8()));
    EXPECT_TRUE(rows[2].endsWith(QStringLiteral(u",רות\r").toUtf8()));
    EXPECT_TRUE(rows[3].isEmpty());
}

TEST_F(JournalToolTest, jsonIsAnArrayOfRecordsWith38Slots) {
    const ToolRun run = runTool(
        {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json"), journalWith(3)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray records = doc.array();
    ASSERT_EQ(records.size(), 3);
    const QJsonObject third = records[2].toObject();
    EXPECT_EQ(third.value(QStringLiteral("record")).toInt(), 3);
    const QJsonArray slotValues = third.value(QStringLiteral("slots")).toArray();
    ASSERT_EQ(slotValues.size(), 38);
    // Array index k holds slot k + 1, so index 0 is slot 1 with its leading blank and index 37 is
    // slot 38.
    EXPECT_EQ(slotValues[0].toString(), QStringLiteral(" 3"));
    EXPECT_EQ(slotValues[3].toString(), QStringLiteral(u"מגדל המשרדים"));
    EXPECT_EQ(slotValues[37].toString(), QStringLiteral(u"רות"));
}

// The export as every reader of the journal reads it: records decoded by the scan, each slot
// written as UTF-8, RFC 4180 quoting in CSV, escapes in JSON.
QByteArray referenceExport(const QString& path, bool json) {
    // CSV begins with 39 column names: 6 fixed, 5 recipients, orderer and telephone, 10
    // interleaved file and quantity names, 15 colour, bw and copy_type names, and handled_for.
    QByteArray out;
    if (!json) {
        out = "record,order_number,date,account,project,print_shop";
        for (int i = 1; i <= 5; ++i)
            out += ",recipient_" + QByteArray::number(i);
        out += ",orderer,telephone";
        for (int i = 1; i <= 5; ++i)
            out += ",file_" + QByteArray::number(i) + ",quantity_" + QByteArray::number(i);
        for (const char* prefix : {"colour", "bw", "copy_type"})
            for (int i = 1; i <= 5; ++i)
                out += "," + QByteArray(prefix) + "_" + QByteArray::number(i);
        out += ",handled_for\r\n";
    } else {
        out = "[";
    }
    // The callback receives each record's number, starting at 1, and appends one CSV row or one
    // JSON object for it.
    const auto scan = Journal(path).scan([&](qsizetype number, const JournalRecord& record) {
        // Only record 1 opens without a comma, so the objects are separated by ",\n".
        if (json)
            out += (number == 1 ? "\n{\"record\": " : ",\n{\"record\": ") + QByteArray::number(number) +
                   ", \"slots\": [";
        else
            out += QByteArray::number(number);
        for (int k = 1; k <= JournalRecord::kSlots; ++k) {
            const QByteArray& text = record.slot(k);
            // Every slot is decoded from CP1255 and re-encoded as UTF-8 before escaping or
            // quoting.
            const QByteArray utf8 = fromCp1255(text).toUtf8();
            if (json) {
                out += k > 1 ? ", \"" : "\"";
                // The cast to unsigned char keeps UTF-8 bytes above 0x7f, which are negative as
                // char, from being taken for control bytes; those are copied unchanged.
                for (const char c : utf8) {
                    if (c == '"' || c == '\\')
                        out += QByteArray("\\") + c;
                    else if (static_cast<unsigned char>(c) < 0x20)
                        out += QByteArray("\\u00") +
                               QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
                    else
                        out += c;
                }
                out += '"';
            } else {
                // A field containing a comma, quote, CR or LF is quoted with its quotes doubled,
                // so say "x" is written as "say ""x""".
                const bool quoted =
                    text.contains(',') || text.contains('"') || text.contains('\r') || text.contains('\n');
                out += ',';
                out += quoted ? "\"" + QByteArray(utf8).replace("\"", "\"\"") + "\"" : utf8;
            }
        }
        out += json ? "]}" : "\r\n";
        return true;
    });
    // No records, or a failed scan, closes the array as "[]\n"; otherwise the last object is
    // followed by "\n]\n".
    if (json)
        out += scan.ok() && scan->records > 0 ? "\n]\n" : "]\n";
    return out;
}

// Lines of every kind the export meets: the common ones, which it turns into UTF-8 group by group,
// and the rest, which it reads the general way. One record of each kind, the lines of the kind in
// every slot in turn, in a journal of three hundred records (several blocks of the reader), the
// last line without a line end.
struct ExportLineCase {
    // Test name suffix, also printed by PrintTo.
    const char* name;
    QByteArray line; // as it stands in the journal, without its line end
};

// Lets gtest print the case by name instead of dumping its bytes.
void PrintTo(const ExportLineCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case is tried with each line end given to the journal.
class ExportedLines : public ::testing::TestWithParam<std::tuple<ExportLineCase, const char*>> {};

TEST_P(ExportedLines, AreWrittenAsTheGeneralReadingWritesThem) {
    const auto& [c, lineEnd] = GetParam();
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("vlt.dat"));
    QByteArray text;
    // 300 records, each encoded in the common form and then rewritten line by line.
    for (int n = 1; n <= 300; ++n) {
        JournalRecord r = order(n);
        // Slot 6 gets a long text so that every record carries it.
        r.slot(6) = toCp1255(QStringLiteral(u"אדריכלית רונית שרון - דרך מנחם בגין 7 תל אביב"));
        const QByteArray common = encodeJournalRecord(r);
        // Splitting on LF leaves an empty piece after the final CR LF; removing it leaves the
        // record's 38 lines.
        QList<QByteArray> lines = common.split('\n');
        lines.removeLast();
        for (qsizetype k = 0; k < lines.size(); ++k) {
            QByteArray line = lines[k].chopped(1); // without its CR
            if (k == n % 38 || (n % 7 == 0 && k % 5 == 0))
                line = c.line;
            text += line + (n == 300 && k == 37 ? QByteArray() : QByteArray(lineEnd));
        }
    }
    ASSERT_TRUE(writeFileAtomic(path, text).ok());
    // Both formats are compared with referenceExport over the same file, so the scan's reading of
    // each line defines the expected bytes.
    for (const bool json : {false, true}) {
        const ToolRun run = json ? runTool({"export", "--format", "json", path}) : runTool({"export", path});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QByteArray want = referenceExport(path, json);
        // Sizes are compared first so that std::mismatch, run over want's range, points at the
        // first differing byte inside both outputs.
        ASSERT_EQ(run.out.size(), want.size()) << (json ? "json" : "csv");
        EXPECT_TRUE(run.out == want) << (json ? "json" : "csv") << " differs from byte "
                                     << std::mismatch(want.begin(), want.end(), run.out.begin()).first -
                                            want.begin();
    }
}

// 18 line kinds times 2 line ends give 36 tests. Cases built with encodeCharCodes are lines in the
// common form; the literal ones are lines of other shapes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ExportedLines,
    ::testing::Combine(
        ::testing::Values(
            ExportLineCase{"HebrewAndLatin", encodeCharCodes(toCp1255(QStringLiteral(u"שד' הנשיא 12 A-7")))},
            ExportLineCase{"Empty", ""}, ExportLineCase{"Comma", encodeCharCodes("a,b")},
            ExportLineCase{"DoubleQuote", encodeCharCodes("say \"x\"")},
            ExportLineCase{"LineBreaks", encodeCharCodes("a\rb\nc")},
            ExportLineCase{"Backslash", encodeCharCodes("a\\b")},
            ExportLineCase{"ControlCharacters", encodeCharCodes("a\x01\tb\x1f")},
            ExportLineCase{"ThreeByteUtf8", encodeCharCodes("\x80 \xa4 \xfd")},
            ExportLineCase{"OtherHighCharacters", encodeCharCodes("\xa0\xd7\xf0\xc0")},
            ExportLineCase{"CodeAbove255", "999300 65 "}, ExportLineCase{"ShortLastGroup", "65 66 7"},
            ExportLineCase{"LeadingZeros", "065007"}, ExportLineCase{"GroupsOfOtherShapes", "6 57 8 1e2-1 "},
            ExportLineCase{"LeadingBlank", " 65 66 "}, ExportLineCase{"CommaEndsTheField", "65 66 ,67 "},
            ExportLineCase{"Quoted", "\"65 66\"67 "}, ExportLineCase{"NoDigits", "abc"},
            ExportLineCase{"LongLine", encodeCharCodes(QByteArray(3000, '\xe0'))}),
        ::testing::Values("\r\n", "\r")),
    [](const auto& c) {
        // gtest needs a distinct name for each combination, so the name of the line end is
        // appended.
        const std::string end = std::get<1>(c.param);
        return std::string(std::get<0>(c.param).name) + (end == "\r\n" ? "_CrLf"
                                                         : end == "\n" ? "_Lf"
                                                                       : "_Cr");
    });

// An empty journal gives only the header in CSV (one CR LF) and an empty array in JSON, both with
// status 0.
TEST_F(JournalToolTest, emptyJournalGivesHeaderOnlyOrEmptyArray) {
    const QString empty = journalWith(0);
    const ToolRun csv = runTool({QStringLiteral("export"), empty});
    EXPECT_EQ(csv.exitCode, 0);
    EXPECT_EQ(csv.out.count("\r\n"), 1);
    const ToolRun json = runTool({QStringLiteral("export"), QStringLiteral("--format=json"), empty});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_TRUE(QJsonDocument::fromJson(json.out).array().isEmpty());
    EXPECT_TRUE(QJsonDocument::fromJson(json.out).isArray());
}

// The complete records are written first; the damage is reported afterwards with exit status 3.
TEST_F(JournalToolTest, damagedLastRecordIsReportedAfterTheCompleteRecords) {
    // Two complete orders followed by 7 lines of a third.
    const QString path = journalWith(2, 7);
    const ToolRun csv = runTool({QStringLiteral("export"), path});
    EXPECT_EQ(csv.exitCode, 3);
    EXPECT_EQ(csv.out.count("\r\n"), 3) << "header and two complete orders";
    EXPECT_TRUE(csv.err.contains("damaged")) << csv.err.toStdString();
    // The message counts the damaged record's lines out of 38.
    EXPECT_TRUE(csv.err.contains("7 of 38 lines")) << csv.err.toStdString();
    EXPECT_TRUE(csv.err.contains("vlt.dat"));

    const ToolRun json =
        runTool({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json"), path});
    EXPECT_EQ(json.exitCode, 3);
    EXPECT_EQ(QJsonDocument::fromJson(json.out).array().size(), 2);
}

// A missing journal gives status 1, nothing on stdout, and names the file on stderr.
TEST_F(JournalToolTest, missingJournalIsAClearErrorNamingIt) {
    const QString missing = m_tmp.path() + QStringLiteral("/none.dat");
    const ToolRun run = runTool({QStringLiteral("export"), missing});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("none.dat")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("no such file"));
}

// message is a substring expected on stderr next to the usage line.
struct UsageCase {
    const char* name;
    QStringList arguments;
    const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolBadArguments : public ::testing::TestWithParam<UsageCase> {};

// Every bad use gives status 2 and empty stdout, and prints both its own message and the usage
// line on stderr.
TEST_P(ToolBadArguments, exitWithStatus2AndUsage) {
    const ToolRun run = runTool(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(GetParam().message)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("usage: velmora-journal export [--format csv|json] JOURNAL"));
}

// Covers the export, search, show and archive-check commands. Record number "0" is refused like
// text, so show counts records from 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ToolBadArguments,
    ::testing::Values(
        UsageCase{"no_arguments", {}, "missing command"},
        UsageCase{"unknown_command", {"import", "x"}, "unknown command \"import\""},
        UsageCase{"no_journal", {"export"}, "missing JOURNAL"},
        UsageCase{"two_journals", {"export", "a", "b"}, "unexpected argument \"b\""},
        UsageCase{"unknown_format", {"export", "--format", "xml", "a"}, "unknown format \"xml\""},
        UsageCase{"format_without_value", {"export", "a", "--format"}, "Missing value after"},
        UsageCase{"unknown_option", {"export", "--fast", "a"}, "Unknown option"},
        UsageCase{"search_without_key", {"search", "a"}, "exactly one of"},
        UsageCase{
            "search_with_two_keys", {"search", "--shop", "A kod1", "--project", "P", "a"}, "exactly one of"},
        UsageCase{"shop_without_kod", {"search", "--shop", "Shop KOD012", "a"}, "\"kod\""},
        UsageCase{"key_for_export", {"export", "--project", "P", "a"}, "belongs to the search"},
        UsageCase{"show_without_number", {"show"}, "missing record number"},
        UsageCase{"show_zero", {"show", "0", "a"}, "not a whole number"},
        UsageCase{"show_text", {"show", "x", "a"}, "not a whole number"},
        UsageCase{"archive_check_two_journals", {"archive-check", "a", "b"}, "unexpected argument \"b\""}),
    [](const auto& tc) { return std::string(tc.param.name); });

// search prints what the search windows put into the table: seven TAB-separated cells per order.
TEST_F(JournalToolTest, searchPrintsTheTableRowsInJournalOrder) {
    const QString path = m_tmp.path() + QStringLiteral("/vlt.dat");
    QByteArray text;
    // Record 3 writes the shop as "kod12 " and is still among the expected matches for "kod012";
    // record 2 is not.
    const char* shops[] = {"Print House kod012", "Other kod013", "Print House kod12 "};
    for (int n = 1; n <= 3; ++n) {
        JournalRecord r = order(n);
        r.slot(3) = toCp1255(QStringLiteral(u"עיריית חיפה"));
        r.slot(5) = shops[n - 1];
        text += encodeJournalRecord(r);
    }
    // A single dangling line after the three orders makes a damaged last record.
    ASSERT_TRUE(writeFileAtomic(path, QByteArray(text + "49 \r\n")).ok()); // and a damaged last record

    const ToolRun shop = runTool({"search", "--shop", "Print House kod012", path});
    // Matching rows still go to stdout, and the damage then raises the status to 3.
    EXPECT_EQ(shop.exitCode, 3) << "the damaged tail is reported after the rows";
    EXPECT_TRUE(shop.err.contains("damaged"));
    // Each row holds a blank cell, slot 1, the date, the shop, the project (slot 4), slot 3, and
    // slot 1 again, ended by LF alone.
    EXPECT_EQ(shop.out,
              QStringLiteral(u" \t 1\t05-03-04\tPrint House kod012\tמגדל המשרדים\tעיריית חיפה\t 1\n"
                             u" \t 3\t05-03-04\tPrint House kod12 \tמגדל המשרדים\tעיריית חיפה\t 3\n")
                  .toUtf8());

    // A project key longer than the stored project still matches all three orders, one LF each.
    const ToolRun project = runTool({"search", "--project", QStringLiteral(u"מגדל המשרדים - שלב א"), path});
    EXPECT_EQ(project.out.count('\n'), 3);
    // No matching account leaves stdout empty, but the damaged tail still gives status 3.
    const ToolRun account = runTool({"search", "--account", "Acme", path});
    EXPECT_TRUE(account.out.isEmpty());
    EXPECT_EQ(account.exitCode, 3);
}

TEST_F(JournalToolTest, showPrintsTheRecordsSlots) {
    // Three orders and a damaged fourth record of 5 lines.
    const QString path = journalWith(3, 5);
    const ToolRun run = runTool({"show", "2", path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.split('\n');
    // 38 lines of "slot TAB text" plus the empty piece after the last LF.
    ASSERT_EQ(lines.size(), 39);
    EXPECT_EQ(lines[0], "1\t 2");
    EXPECT_EQ(lines[3], QStringLiteral(u"4\tמגדל המשרדים").toUtf8());
    // An empty slot still prints its number and the TAB.
    EXPECT_EQ(lines[4], "5\t");
    EXPECT_EQ(lines[37], QStringLiteral(u"38\tרות").toUtf8());

    // Record 4 is the damaged one, so it is refused with status 3.
    const ToolRun damaged = runTool({"show", "4", path});
    EXPECT_EQ(damaged.exitCode, 3);
    EXPECT_TRUE(damaged.err.contains("damaged")) << damaged.err.toStdString();
    // A record past the end of the journal gives status 1 and no output.
    const ToolRun beyond = runTool({"show", "9", path});
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_TRUE(beyond.err.contains("no record 9")) << beyond.err.toStdString();
    EXPECT_TRUE(beyond.out.isEmpty());
}

// --help and --version answer on stdout with exit status 0 wherever they stand, as velmora's do.
struct InformationCase {
    // Test name, also printed by PrintTo.
    const char* name;
    QStringList arguments;
    const char* out; // the whole output for --version, its start for --help
    // Selects an exact comparison of out or a prefix check.
    bool whole;
};

void PrintTo(const InformationCase& c, std::ostream* os) {
    *os << c.name;
}

class JournalToolInformation : public ::testing::TestWithParam<InformationCase> {};

TEST_P(JournalToolInformation, answersOnStdoutAndSucceeds) {
    const InformationCase& c = GetParam();
    const ToolRun run = runTool(c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    if (c.whole)
        EXPECT_EQ(run.out.toStdString(), c.out);
    else
        EXPECT_TRUE(run.out.startsWith(c.out)) << run.out.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

// Help and version win even after a command or an unknown option that would otherwise be a usage
// error.
INSTANTIATE_TEST_SUITE_P(
    Table, JournalToolInformation,
    ::testing::Values(
        InformationCase{"version", {"--version"}, "velmora-journal " VELMORA_PROJECT_VERSION "\n", true},
        InformationCase{"version_short", {"-v"}, "velmora-journal " VELMORA_PROJECT_VERSION "\n", true},
        InformationCase{"version_after_a_command_and_an_unknown_option",
                        {"export", "--colour", "--version"},
                        "velmora-journal " VELMORA_PROJECT_VERSION "\n",
                        true},
        InformationCase{"help", {"--help"}, "usage: velmora-journal export", false},
        InformationCase{"help_short", {"-h"}, "usage: velmora-journal export", false},
        InformationCase{
            "help_after_an_unknown_option", {"--colour", "--help"}, "usage: velmora-journal", false}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The help text must name the --version option.
TEST(JournalToolHelp, namesTheVersionOption) {
    const ToolRun run = runTool({QStringLiteral("--help")});
    EXPECT_TRUE(run.out.contains("--version")) << run.out.toStdString();
}

} // namespace

namespace {

// archive-check over a journal of six orders and the folder archive beside it.
struct ArchiveCase {
    const char* name;
    // Each name is written into archive/ beside the journal.
    QStringList stored; // file names in archive/
    int exitCode;
    // The whole expected stdout.
    const char* out;
};

void PrintTo(const ArchiveCase& c, std::ostream* os) {
    *os << c.name;
}

class ArchiveCheckTool : public JournalToolTest, public ::testing::WithParamInterface<ArchiveCase> {};

// Six orders, so the records are 1 to 6.
TEST_P(ArchiveCheckTool, printsBothListsAndFailsWhenEitherHoldsSomething) {
    const QString path = journalWith(6);
    QDir folder(m_tmp.path());
    for (const QString& name : GetParam().stored) {
        // The archive folder is made only when a file is stored, so an empty list means no folder
        // at all.
        ASSERT_TRUE(folder.mkpath("archive"));
        ASSERT_TRUE(writeFileAtomic(folder.filePath("archive/" + name), "<html></html>").ok());
    }
    const ToolRun run = runTool({"archive-check", path});
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err.toStdString();
    EXPECT_EQ(run.out, QByteArray(GetParam().out));
}

// The first listing reports missing records and joins consecutive numbers as ranges ("1-3"); the
// second lists stray documents by path. A file such as readme.txt is in neither list, and a
// non-empty list gives status 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ArchiveCheckTool,
    ::testing::Values(
        ArchiveCase{
            "every_record_archived",
            {"000001.html", "000002.html", "000003.html", "000004.html", "000005.html", "000006.html"},
            0,
            "records without an archived document: 0\n"
            "archived documents without a record: 0\n"},
        // Orders 1 to 3 came before the archive; 5 lost its copy; 7 and 8 belong to another journal.
        ArchiveCase{"gaps_and_strangers",
                    {"000004.html", "000006.html", "000007.html", "000008.html", "readme.txt"},
                    1,
                    "records without an archived document: 4\n1-3\n5\n"
                    "archived documents without a record: 2\narchive/000007.html\narchive/000008.html\n"},
        ArchiveCase{"no_archive_folder",
                    {},
                    1,
                    "records without an archived document: 6\n1-6\n"
                    "archived documents without a record: 0\n"}),
    [](const auto& tc) { return std::string(tc.param.name); });

} // namespace

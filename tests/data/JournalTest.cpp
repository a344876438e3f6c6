/*
 * Exercises the journal's record file end to end: records go in through append and come back
 * through read, find, scan and scanBytes, and each test compares them with what was written. A
 * shared fixture gives each test a fresh temporary data directory whose journal path is both
 * written raw and handed to the Journal under test, so a test can plant bytes and then read them
 * through the API. Parameterised suites repeat the checks over the three kinds of line end, over
 * journals that span several reading blocks, and over journals whose last record is torn. The torn
 * cases also check that appends are refused and that setAsideTornTail moves the tail into a file
 * of its own.
 */
#include "data/Journal.h"
#include "data/Cp1255.h"
#include "data/DataDir.h"
#include "data/DataFiles.h"
#include "data/FileIo.h"
#include "data/JournalLines.h"
#include "data/JournalRepair.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora::data;

namespace {

// A realistic order: Hebrew texts, the order number with its leading blank, a blank slot 31.
JournalRecord sampleOrder(int number) {
    // Only slots 1 and 13 depend on the number, so a test can rebuild the expected record from its
    // record number alone and compare it with what was read back.
    JournalRecord r;
    r.slot(1) = " " + QByteArray::number(number);
    r.slot(2) = "05-03-04";
    r.slot(3) = toCp1255(QStringLiteral(u"עיריית חיפה"));
    r.slot(4) = toCp1255(QStringLiteral(u"מגדל; ''B''"));
    r.slot(5) = toCp1255(QStringLiteral(u"דפוס הצפון kod012"));
    r.slot(6) = toCp1255(QStringLiteral(u"משה לוי - הרצל 12 תל אביב"));
    r.slot(11) = toCp1255(QStringLiteral(u"דנה כהן"));
    r.slot(12) = "03-5551234";
    r.slot(13) = "plan" + QByteArray::number(number) + ".plt";
    r.slot(14) = "2";
    r.slot(23) = "1";
    r.slot(31) = " ";
    r.slot(33) = toCp1255(QStringLiteral(u"עתקות ציבוניות"));
    r.slot(38) = toCp1255(QStringLiteral(u"רות"));
    return r;
}

class JournalTest : public ::testing::Test {
protected:
    QByteArray bytes() const { return readFile(m_path).value(); }
    void writeRaw(const QByteArray& b) const { ASSERT_TRUE(writeFileAtomic(m_path, b).ok()); }

    // Collects every record the scan visits and checks that the visitor sees the numbers 1, 2, 3
    // and so on, with none skipped; the summary is filled only when the scan succeeded, so a
    // failed scan leaves the caller's summary as it was.
    std::vector<JournalRecord> scanAll(JournalScan* summary = nullptr) const {
        std::vector<JournalRecord> records;
        const auto scan = m_journal.scan([&](qsizetype n, const JournalRecord& r) {
            EXPECT_EQ(n, static_cast<qsizetype>(records.size()) + 1);
            records.push_back(r);
            // Returning true lets the scan go on to the next record.
            return true;
        });
        EXPECT_TRUE(scan.ok());
        if (summary && scan.ok())
            *summary = scan.value();
        return records;
    }

    // Members are built in declaration order, so the temporary directory exists before the DataDir
    // takes its path, and m_path and m_journal refer to the same journal file inside it.
    QTemporaryDir m_tmp;
    DataDir m_dir{m_tmp.path()};
    QString m_path = m_dir.file(files::kJournal);
    Journal m_journal{m_dir};
};

// Empty slots still take a line of their own, so a record is always 38 CR LF endings, and the
// first record appended gets number 1. A filled slot is written as the decimal codes of its bytes,
// e.g. " 137" becomes the codes of blank, 1, 3 and 7.
TEST_F(JournalTest, recordIs38EncodedLinesEachEndedByCrLf) {
    JournalRecord r;
    r.slot(1) = " 137";
    r.slot(4) = "1;2";
    r.slot(6) = "\xe0\xe1";
    r.slot(31) = " ";
    const auto appended = m_journal.append(r);
    ASSERT_TRUE(appended.ok()) << appended.error().toStdString();
    EXPECT_EQ(appended->recordNumber, 1);

    QByteArray expected;
    for (int k = 1; k <= 38; ++k) {
        if (k == 1)
            expected += "32 49 51 55 ";
        else if (k == 4)
            expected += "49 59 50 ";
        else if (k == 6)
            expected += "224225";
        else if (k == 31)
            expected += "32 ";
        expected += "\r\n";
    }
    EXPECT_EQ(bytes(), expected);
}

// U+4E2D has no Windows-1255 code and turns into '?' (63), while the Hebrew alef maps to 0xE0
// (224); read returns the encoded bytes, not decoded text.
TEST_F(JournalTest, characterWithoutWindows1255CodeIsStoredAs63) {
    JournalRecord r;
    r.slot(11) = toCp1255(QStringLiteral(u"a\u4e2d\u05d0"));
    ASSERT_TRUE(m_journal.append(r).ok());
    EXPECT_EQ(m_journal.read(1).value().slot(11), QByteArray("a?\xe0"));
    EXPECT_TRUE(bytes().contains("97 63 224\r\n"));
}

// Records can be read in any order by number, not only from the start, and the scan and shape
// agree on a count of four.
TEST_F(JournalTest, appendedRecordsReadBackByNumberAndByScan) {
    for (int n = 1; n <= 4; ++n) {
        const auto appended = m_journal.append(sampleOrder(100 + n));
        ASSERT_TRUE(appended.ok());
        EXPECT_EQ(appended->recordNumber, n);
    }
    EXPECT_EQ(m_journal.read(3).value(), sampleOrder(103));
    EXPECT_EQ(m_journal.read(1).value(), sampleOrder(101));

    JournalScan summary;
    const auto records = scanAll(&summary);
    ASSERT_EQ(records.size(), 4u);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(records[static_cast<std::size_t>(n - 1)], sampleOrder(100 + n));
    EXPECT_TRUE(summary.exists);
    EXPECT_EQ(summary.records, 4);
    EXPECT_FALSE(summary.damaged());
    EXPECT_EQ(m_journal.shape().value().records, 4);
}

TEST_F(JournalTest, appendLeavesEarlierRecordsByteIdentical) {
    ASSERT_TRUE(m_journal.append(sampleOrder(1)).ok());
    const QByteArray before = bytes();
    ASSERT_TRUE(m_journal.append(sampleOrder(2)).ok());
    EXPECT_TRUE(bytes().startsWith(before));
    // The appended part equals the record's own encoding, so append puts nothing between records.
    EXPECT_EQ(bytes().mid(before.size()), encodeJournalRecord(sampleOrder(2)));
}

// Passing 5 limits decoding to slots 1 to 5; the later slots of the visited record stay empty even
// though the file holds them.
TEST_F(JournalTest, scanDecodesOnlyTheSlotsAsked) {
    ASSERT_TRUE(m_journal.append(sampleOrder(7)).ok());
    JournalRecord seen;
    ASSERT_TRUE(m_journal
                    .scan(
                        [&](qsizetype, const JournalRecord& r) {
                            seen = r;
                            return true;
                        },
                        5)
                    .ok());
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(seen.slot(k), sampleOrder(7).slot(k)) << "slot " << k;
    EXPECT_TRUE(seen.slot(6).isEmpty());
    EXPECT_TRUE(seen.slot(38).isEmpty());
}

TEST_F(JournalTest, visitorCanStopTheScan) {
    for (int n = 1; n <= 5; ++n)
        ASSERT_TRUE(m_journal.append(sampleOrder(n)).ok());
    int visited = 0;
    // The visitor returns true for record 1 and false for record 2, so the scan stops after two
    // visits and reports that it was stopped.
    const auto scan = m_journal.scan([&](qsizetype n, const JournalRecord&) {
        ++visited;
        return n < 2;
    });
    ASSERT_TRUE(scan.ok());
    EXPECT_EQ(visited, 2);
    EXPECT_TRUE(scan->stopped);
}

// A journal that does not exist yet scans as empty with exists false, but a read by number fails
// and its message names the file.
TEST_F(JournalTest, missingJournalScansAsEmptyButCannotBeReadFrom) {
    const auto scan = m_journal.scan([](qsizetype, const JournalRecord&) { return true; });
    ASSERT_TRUE(scan.ok());
    EXPECT_FALSE(scan->exists);
    EXPECT_EQ(scan->records, 0);

    const auto read = m_journal.read(1);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().contains(QStringLiteral("vlt.dat")));
}

TEST_F(JournalTest, recordNumberOutsideTheJournalIsAnErrorNamingIt) {
    ASSERT_TRUE(m_journal.append(sampleOrder(1)).ok());
    // Zero and negative numbers lie outside the 1-based numbering; 2 is one past the only record
    // and the large number is far past the end.
    for (qsizetype k : {qsizetype(0), qsizetype(-1), qsizetype(2), qsizetype(1000000)}) {
        const auto read = m_journal.read(k);
        ASSERT_FALSE(read.ok()) << k;
        EXPECT_TRUE(read.error().contains(QStringLiteral("vlt.dat")));
    }
}

TEST_F(JournalTest, linesEndedByLoneLfOrCrReadLikeCrLf) {
    QByteArray lf = encodeJournalRecord(sampleOrder(1)) + encodeJournalRecord(sampleOrder(2));
    // Every CR LF becomes LF, and the CR journal is then made by turning each LF into CR, so all
    // three endings must give the same record 2.
    lf.replace("\r\n", "\n");
    writeRaw(lf);
    EXPECT_EQ(m_journal.read(2).value(), sampleOrder(2));
    QByteArray cr = lf;
    cr.replace('\n', '\r');
    writeRaw(cr);
    EXPECT_EQ(m_journal.read(2).value(), sampleOrder(2));
}

TEST_F(JournalTest, lineIsDecodedAsItsFirstField) {
    // A line edited by hand: a comma ends the field, leading blanks are skipped; neither may
    // shift the lines after it.
    QByteArray text = encodeJournalRecord(sampleOrder(1));
    // 65 is 'A': the two leading blanks are skipped and the comma ends the field, so 66 never
    // reaches the slot.
    text.replace("32 49 \r\n", "  65 ,66 \r\n"); // slot 1 « 1»
    writeRaw(text + encodeJournalRecord(sampleOrder(2)));
    EXPECT_EQ(m_journal.read(1).value().slot(1), QByteArray("A"));
    // Record 2 still reads right, so the edited line still counts as exactly one line.
    EXPECT_EQ(m_journal.read(2).value(), sampleOrder(2));
}

// A journal of several reading blocks, in each kind of line end. Record 1's first line is padded
// after a comma (which ends its field) so that a line end starts on the last byte of the first
// block: with CR LF its LF opens the next block, after a lone CR the next block opens with a digit.
struct LineEndKind {
    const char* name;
    const char* lineEnd;
};

void PrintTo(const LineEndKind& k, std::ostream* os) {
    *os << k.name;
}

class JournalOfSeveralBlocks : public JournalTest, public ::testing::WithParamInterface<LineEndKind> {};

TEST_P(JournalOfSeveralBlocks, recordsAreReadAcrossBlockBoundaries) {
    // 6000 records make a file larger than two reading blocks, which the assertion below checks.
    constexpr int kOrders = 6000;
    const QByteArray lineEnd = GetParam().lineEnd;
    QByteArray text;
    for (int n = 1; n <= kOrders; ++n)
        text += encodeJournalRecord(sampleOrder(n));
    text.replace("\r\n", lineEnd);
    const qsizetype block = JournalLines::kDefaultBlockSize;
    ASSERT_GT(text.size(), 2 * block);
    // Finds the last line-end start at or before the first block's last byte and how far short of
    // it that falls; e.g. if it sits 5 bytes before, pad is 5 and ",xxxx" goes into record 1's
    // first line, shifting that line end onto the last byte. The comma ends the field, so slot 1
    // is unchanged.
    const qsizetype pad = (block - 1) - text.lastIndexOf(lineEnd.front(), block - 1);
    if (pad > 0)
        text.insert(text.indexOf(lineEnd), "," + QByteArray(pad - 1, 'x'));
    // With CR LF this puts the CR last in the first block and its LF first in the next.
    ASSERT_EQ(text.at(block - 1), lineEnd.front());
    writeRaw(text);

    // Each record has 38 lines, so the line ends wholly inside the first block divided by 38 gives
    // the records finished there; e.g. 75 line ends give 75 / 38 + 1 = 2, the record whose lines
    // cross the boundary.
    const qsizetype linesBefore = text.first(block).count(lineEnd);
    const qsizetype straddled = linesBefore / 38 + 1; // the record that holds the boundary
    // The first and last records and the two on either side of the boundary are read by number.
    for (qsizetype n : {qsizetype(1), straddled, straddled + 1, qsizetype(kOrders)}) {
        const auto read = m_journal.read(n);
        ASSERT_TRUE(read.ok()) << "record " << n << ": " << read.error().toStdString();
        EXPECT_EQ(*read, sampleOrder(static_cast<int>(n))) << "record " << n;
    }
    EXPECT_FALSE(m_journal.read(kOrders + 1).ok());

    const auto shape = m_journal.shape();
    ASSERT_TRUE(shape.ok());
    EXPECT_EQ(shape->records, kOrders);
    EXPECT_FALSE(shape->damaged());
    qsizetype mismatches = 0;
    // Mismatches in the first five slots of all 6000 records are summed, and the total must be
    // zero.
    const auto scan = m_journal.scan(
        [&](qsizetype n, const JournalRecord& r) {
            const JournalRecord expected = sampleOrder(static_cast<int>(n));
            for (int k = 1; k <= 5; ++k)
                mismatches += r.slot(k) != expected.slot(k);
            return true;
        },
        5);
    ASSERT_TRUE(scan.ok());
    EXPECT_EQ(scan->records, kOrders);
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, JournalOfSeveralBlocks,
                         ::testing::Values(LineEndKind{"crlf", "\r\n"}, LineEndKind{"lone_lf", "\n"},
                                           LineEndKind{"lone_cr", "\r"}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A damaged last record: complete records are returned, the tail is reported, nothing is read
// past the end.
struct TailCase {
    const char* name;
    // Whole records written before the tail.
    int completeRecords;
    // Lines of one more record written after them: 0 means no tail, and anything below 38 is a
    // torn record.
    int tailLines;
    int chop; // bytes cut off the end: 2 takes the last line end, more cut into the line
};

void PrintTo(const TailCase& c, std::ostream* os) {
    *os << c.name;
}

// Each test builds the journal afresh from its case, so every test of a case sees the same bytes.
class DamagedTailCases : public JournalTest, public ::testing::WithParamInterface<TailCase> {
protected:
    // The journal of the case, made from whole records and the first lines of one more record.
    QByteArray damagedJournal() const {
        const TailCase& c = GetParam();
        QByteArray text;
        for (int n = 1; n <= c.completeRecords; ++n)
            text += encodeJournalRecord(sampleOrder(n));
        const QByteArray extra = encodeJournalRecord(sampleOrder(99));
        // cut ends just after the tailLines-th CR LF of the extra record; with tailLines 0 it
        // stays 0 and nothing of the extra record is added.
        qsizetype cut = 0;
        for (int line = 0; line < c.tailLines; ++line)
            cut = extra.indexOf("\r\n", cut) + 2;
        text += extra.left(cut);
        // With no tail, the chop cuts into the last whole record instead, as in the last case,
        // where the final record loses its CR LF yet still counts as whole.
        text.chop(c.chop);
        return text;
    }
};

// The damaged lines equal the tail's lines, and damaged() is true only when there is a tail; the
// record after the last whole one cannot be read even when some of its lines exist.
TEST_P(DamagedTailCases, readersReturnCompleteRecordsAndReportTheTail) {
    const TailCase& c = GetParam();
    writeRaw(damagedJournal());

    JournalScan summary;
    const auto records = scanAll(&summary);
    ASSERT_EQ(records.size(), static_cast<std::size_t>(c.completeRecords));
    for (int n = 1; n <= c.completeRecords; ++n)
        EXPECT_EQ(records[static_cast<std::size_t>(n - 1)], sampleOrder(n));
    EXPECT_EQ(summary.damagedLines, c.tailLines);
    EXPECT_EQ(summary.damaged(), c.tailLines > 0);
    EXPECT_EQ(m_journal.shape().value().damagedLines, c.tailLines);

    // With no complete records there is no last record to read.
    if (c.completeRecords > 0) {
        EXPECT_EQ(m_journal.read(c.completeRecords).value(), sampleOrder(c.completeRecords));
    }
    const auto tail = m_journal.read(c.completeRecords + 1);
    ASSERT_FALSE(tail.ok());
    EXPECT_TRUE(tail.error().contains(QStringLiteral("vlt.dat")));
}

// Looking up one record and visiting the records' bytes see the records and the tail as the scan
// does.
TEST_P(DamagedTailCases, findAndTheBytesScanSeeTheSameRecordsAndTail) {
    const TailCase& c = GetParam();
    writeRaw(damagedJournal());

    for (int n = 1; n <= c.completeRecords; ++n) {
        const auto found = m_journal.find(n);
        ASSERT_TRUE(found.ok());
        EXPECT_TRUE(found->found);
        EXPECT_EQ(found->record, sampleOrder(n));
    }
    // Numbers past the whole records, the torn one and a far one, succeed as lookups but report
    // not found, together with the journal's shape so the caller learns the count and the tail.
    for (const int beyond : {c.completeRecords + 1, c.completeRecords + 2, 1000}) {
        const auto missing = m_journal.find(beyond);
        ASSERT_TRUE(missing.ok());
        EXPECT_FALSE(missing->found) << beyond;
        EXPECT_EQ(missing->shape.records, c.completeRecords) << beyond;
        EXPECT_EQ(missing->shape.damagedLines, c.tailLines) << beyond;
    }

    qsizetype visited = 0;
    // scanBytes hands over each whole record's raw lines; rescanning one view alone must give
    // exactly one record and no damaged lines, so a view holds one complete record and nothing of
    // its neighbours, and the torn tail never reaches the visitor.
    const auto scan = m_journal.scanBytes([&](qsizetype number, QByteArrayView lines) {
        ++visited;
        const JournalScan one = scanJournalText(lines, [&](qsizetype, const JournalRecord& record) {
            EXPECT_EQ(record, sampleOrder(static_cast<int>(number)));
            return true;
        });
        EXPECT_EQ(one.records, 1);
        EXPECT_EQ(one.damagedLines, 0);
        return true;
    });
    ASSERT_TRUE(scan.ok());
    EXPECT_EQ(visited, c.completeRecords);
    EXPECT_EQ(scan->records, c.completeRecords);
    EXPECT_EQ(scan->damagedLines, c.tailLines);
}

// An append never completes a torn record with slots nobody typed: it is refused, and the
// journal keeps its bytes.
TEST_P(DamagedTailCases, appendToATornJournalIsRefusedAndChangesNothing) {
    const TailCase& c = GetParam();
    const QByteArray before = damagedJournal();
    writeRaw(before);

    // With a torn record at the end the append fails naming the file and leaves the bytes
    // unchanged; otherwise the new record takes the next number, also where the last record lacked
    // its final line end.
    const auto appended = m_journal.append(sampleOrder(500));
    if (c.tailLines > 0) {
        ASSERT_FALSE(appended.ok());
        EXPECT_TRUE(appended.error().contains(QStringLiteral("vlt.dat"))) << appended.error().toStdString();
        EXPECT_EQ(bytes(), before);
        return;
    }
    ASSERT_TRUE(appended.ok()) << appended.error().toStdString();
    EXPECT_EQ(appended->recordNumber, c.completeRecords + 1);
    EXPECT_EQ(m_journal.read(c.completeRecords + 1).value(), sampleOrder(500));
}

// Setting the torn tail aside keeps every byte: the whole records stay in the journal, the tail
// goes byte for byte into a file beside it, and the next order follows the whole records.
TEST_P(DamagedTailCases, tornTailIsSetAsideByteForByteAndTheNextOrderFollowsTheWholeRecords) {
    const TailCase& c = GetParam();
    const QByteArray before = damagedJournal();
    writeRaw(before);
    // A fixed time makes the name of the set-aside file predictable.
    const QDateTime now(QDate(2026, 12, 11), QTime(14, 43, 23));

    const auto torn = setAsideTornTail(m_path, now);
    ASSERT_TRUE(torn.ok()) << torn.error().toStdString();
    // Without a tail nothing is set aside and the journal is untouched.
    if (c.tailLines == 0) {
        EXPECT_FALSE(torn->has_value());
        EXPECT_EQ(bytes(), before);
        return;
    }
    ASSERT_TRUE(torn->has_value());
    EXPECT_EQ((*torn)->lines, c.tailLines);
    EXPECT_EQ((*torn)->records, c.completeRecords);
    EXPECT_EQ(QFileInfo((*torn)->keptIn).fileName(), QStringLiteral("vlt-torn-20261211-144323.dat"));
    QFile kept((*torn)->keptIn);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray tail = kept.readAll();
    EXPECT_EQ(bytes() + tail, before) << "the journal and the set-aside file together are the old journal";
    // Only the whole records remain, so the shape shows no damage and the count of complete
    // records.
    EXPECT_FALSE(m_journal.shape().value().damaged());
    EXPECT_EQ(m_journal.shape().value().records, c.completeRecords);

    // With the tail gone the append is accepted and its number follows the whole records.
    const auto appended = m_journal.append(sampleOrder(500));
    ASSERT_TRUE(appended.ok()) << appended.error().toStdString();
    EXPECT_EQ(appended->recordNumber, c.completeRecords + 1);

    // A second tear on the same second gets a file of its own; the first one stays.
    writeRaw(before);
    const auto again = setAsideTornTail(m_path, now);
    ASSERT_TRUE(again.ok() && again->has_value());
    EXPECT_NE((*again)->keptIn, (*torn)->keptIn);
    EXPECT_TRUE(QFile::exists((*torn)->keptIn));
}

// Cases cover no tail, tails from one line up to 37 lines, a tail with no whole record before it,
// and chops that remove a final line end or cut into a line.
INSTANTIATE_TEST_SUITE_P(Table, DamagedTailCases,
                         ::testing::Values(TailCase{"whole_records", 2, 0, 0},
                                           TailCase{"one_line_after_records", 2, 1, 0},
                                           TailCase{"record_missing_its_last_line", 3, 37, 0},
                                           TailCase{"half_record", 1, 19, 0},
                                           TailCase{"only_a_partial_record", 0, 5, 0},
                                           TailCase{"tail_without_final_line_end", 2, 6, 2},
                                           TailCase{"cut_inside_a_line", 2, 4, 5},
                                           TailCase{"last_record_without_final_line_end", 3, 0, 2}),
                         [](const auto& tc) { return std::string(tc.param.name); });

} // namespace

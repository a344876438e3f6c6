/*
 * Tests the writing of a submitted order to the data directory. The fixture seeds a temporary
 * folder with the heading, counter, settings and learned-list files, then fills an OrderForm.
 * submitted() turns that form into a SubmittedOrder through buildRecord, cleanRecord,
 * setOrderNumber, settingsValues and learnedEntries, and that order is passed to
 * writeSubmittedOrder. The cases check the bytes of the journal, counter, document, settings, list
 * files, archive and shortcut. They also cover three kinds of failure: checks made before writing
 * leave every file unchanged, a torn journal is refused until settleJournal runs, and a failure
 * after the journal write names both files and leaves pending-order.dat for the next start.
 */
#include "order/SubmissionWriter.h"

#include "data/CharCodes.h"
#include "data/FileIo.h"
#include "data/SettingsFile.h"
#include "order/OrderDocument.h"
#include "order/PendingOrder.h"

#include "BytesPrinting.h"

#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

using namespace velmora::order;
using velmora::Result;
using velmora::Status;
using velmora::data::DataDir;
using velmora::data::readFile;
using velmora::data::writeFileAtomic;

namespace {

// Passed to each order as its template bytes. The failure table shows that an empty template, or
// one without its <body> line, stops the submission with a message naming sbl.htm.
const QByteArray kTemplate = "<html><head></head>\r\n<body>140561\r\n<td>###04</td>\r\n</body></html>\r\n";

// Each test gets a fresh temporary data directory and a form whose values the expected bytes below
// are computed from.
class WriteSubmittedOrder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        put("korok.txt", "<h2>Order</h2>\r\n");
        // The counter starts at 4, so one submission must leave " 5 \r\n" and two must leave " 6
        // \r\n".
        put("vlc.dat", " 4 \r\n");
        // Old settings. The archive-failure test checks they were replaced, and the late-failure
        // test checks they were left as they are.
        put("const.dat", "Old\r\n000\r\nOld H\r\n   \r\n");
        put("hes.dat", "Municipality\r\n");
        // Each count file matches the number of lines in its list file: one account, one project,
        // two recipients.
        put("hescol.dat", " 1 \r\n");
        put("pro.dat", "Tower\r\n");
        put("procol.dat", " 1 \r\n");
        put("lis.dat", "Alpha\r\nBeta\r\n");
        put("liscol.dat", " 2 \r\n");

        m_form.statusLine = QStringLiteral(u"מספר של  Print House kod042");
        m_form.date = QStringLiteral("05-03-04");
        m_form.account = QStringLiteral("New Account");
        // Project chosen at index 0, so it is not learned, but its comma and quotes appear cleaned
        // in the document as "Tower; ''B''".
        m_form.project = QStringLiteral("Tower, \"B\"");
        m_form.printShop = QStringLiteral("Print House kod042");
        // With the indexes below, Beta is chosen (1), row 2 is cleared, and Alpha is chosen (0)
        // three times, so lis.dat gains nothing.
        m_form.recipients = {QStringLiteral("Beta"), QString(), QStringLiteral("Alpha"),
                             QStringLiteral("Alpha"), QStringLiteral("Alpha")};
        m_form.orderer = QStringLiteral("Cohen, Dan");
        m_form.telephone = QStringLiteral("04-5551234");
        m_form.handledFor = QStringLiteral("Levi");
        m_form.fileNames[0] = QStringLiteral("plan.plt");
        m_form.quantities[0] = QStringLiteral("2");
        m_form.blackWhiteCopies[3] = QStringLiteral(" ");
        m_form.copyTypes = {QStringLiteral(u"עתקות ציבוניות"), QStringLiteral(" "), QStringLiteral(" "),
                            QStringLiteral(" "), QStringLiteral(" ")};
        // The account was typed and recipient 2 cleared by hand; everything else was chosen.
        m_form.indexes = ListIndexes{-1, 0, {1, -1, 0, 0, 0}};
    }

    void put(const QString& name, const QByteArray& bytes) {
        // Asserting inside a helper only ends this helper, not SetUp; a failed write still shows
        // as a test failure.
        ASSERT_TRUE(writeFileAtomic(file(name), bytes));
    }
    QString file(const QString& name) const { return m_tmp.filePath(name); }
    DataDir dir() const { return DataDir(m_tmp.path()); }
    QByteArray content(const QString& name) const {
        const Result<QByteArray> bytes = readFile(file(name));
        // A file that cannot be read compares as "<missing>", so a vanished file shows up in byte
        // comparisons instead of aborting the test.
        return bytes ? *bytes : QByteArray("<missing>");
    }
    QMap<QString, QByteArray> everyFile() const {
        // Holds top-level files and folders keyed by name, so a file or folder that appears,
        // vanishes or changes bytes makes two snapshots unequal.
        QMap<QString, QByteArray> files;
        for (const QString& name :
             QDir(m_tmp.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            files.insert(name, content(name));
        return files;
    }

    SubmittedOrder submitted(double orderNumber) const {
        // The record is built from the current m_form, so a test that changes m_form before
        // calling this gets those changes. Two calls with the same number give the same record,
        // which the two-submission test relies on.
        OrderRecord record = cleanRecord(buildRecord(m_form));
        setOrderNumber(record, orderNumber);
        // The learned entries depend on m_form.indexes: only rows with index -1 and a text are
        // passed on to be learned.
        return {record, kTemplate, settingsValues(m_form), learnedEntries(record, m_form.indexes)};
    }

    static QByteArray journalLines(const OrderRecord& record) {
        // Rebuilds the 38 journal lines of one record, each slot as character codes ending in
        // CRLF, to compare with vlt.dat byte for byte.
        QByteArray lines;
        for (int n = 1; n <= 38; ++n)
            lines += velmora::data::encodeCharCodes(record.slot(n)) + "\r\n";
        return lines;
    }

    QTemporaryDir m_tmp;
    OrderForm m_form;
};

TEST_F(WriteSubmittedOrder, writesEveryFileOfTheOrder) {
    const SubmittedOrder order = submitted(137);
    const Result<WrittenOrder> status = writeSubmittedOrder(dir(), order);
    ASSERT_TRUE(status.ok()) << status.error().toStdString();

    const QByteArray journal = content("vlt.dat");
    EXPECT_EQ(journal, journalLines(order.record));
    EXPECT_TRUE(journal.startsWith("32 49 51 55 \r\n")) << "slot 1 is the order number « 137»";
    // The counter goes from the seeded 4 to 5.
    EXPECT_EQ(content("vlc.dat"), QByteArray(" 5 \r\n"));

    EXPECT_EQ(content("vl1.html"),
              QByteArray("<html><head></head>\r\n<div align=center><center>\r\n"
                         "<h2>Order</h2>\r\n<td>\r\n&#x2068;Tower; ''B''&#x2069;\r\n</td>\r\n"
                         "</body></html>\r\n"));

    // The settings keep the orderer's name as typed, comma included.
    const Result<velmora::data::OrdererSettings> settings = velmora::data::readSettings(dir());
    ASSERT_TRUE(settings.ok());
    // Read back through readSettings, the orderer comes out as typed. In the raw const.dat it
    // starts with a quoted "Cohen, Dan".
    EXPECT_EQ(settings->orderer, QByteArray("Cohen, Dan"));
    EXPECT_EQ(settings->telephone, QByteArray("04-5551234"));
    EXPECT_EQ(settings->handledFor, QByteArray("Levi"));

    // The typed account (index -1) is appended and hescol goes from 1 to 2. The chosen project and
    // recipients leave their files as they were.
    EXPECT_EQ(content("hes.dat"), QByteArray("Municipality\r\nNew Account\r\n"));
    EXPECT_EQ(content("hescol.dat"), QByteArray(" 2 \r\n"));
    EXPECT_EQ(content("pro.dat"), QByteArray("Tower\r\n"));
    EXPECT_EQ(content("procol.dat"), QByteArray(" 1 \r\n"));
    EXPECT_EQ(content("lis.dat"), QByteArray("Alpha\r\nBeta\r\n")) << "the cleared recipient learns nothing";
    EXPECT_EQ(content("liscol.dat"), QByteArray(" 2 \r\n"));

    EXPECT_EQ(content("vl.url"), shortcutContent(dir()));
}

TEST_F(WriteSubmittedOrder, twoSubmissionsDifferOnlyInTheOrderNumber) {
    ASSERT_TRUE(writeSubmittedOrder(dir(), submitted(137)).ok());
    ASSERT_TRUE(writeSubmittedOrder(dir(), submitted(138)).ok());
    // The journal holds both records in submission order, 38 lines each. Since the form is the
    // same, the records differ only in slot 1.
    EXPECT_EQ(content("vlt.dat"), journalLines(submitted(137).record) + journalLines(submitted(138).record));
    EXPECT_EQ(content("vlc.dat"), QByteArray(" 6 \r\n"));
    // The typed account is learned again on each submission, even when the same text is already in
    // the list.
    EXPECT_EQ(content("hes.dat"), QByteArray("Municipality\r\nNew Account\r\nNew Account\r\n"));
}

TEST_F(WriteSubmittedOrder, keepsTheDocumentAsSentUnderTheNewRecordsNumber) {
    // 41 orders before this one, the last of them cut short: settling the journal sets the torn
    // record aside, and the new order follows the 40 whole ones.
    QByteArray journal;
    for (int n = 1; n <= 41; ++n)
        journal += journalLines(submitted(n).record);
    // Removes half the bytes of the 41st record, leaving 40 whole records followed by a torn one.
    journal.chop(journalLines(submitted(41).record).size() / 2);
    put("vlt.dat", journal);
    const Result<WrittenOrder> refused = writeSubmittedOrder(dir(), submitted(137));
    ASSERT_FALSE(refused.ok()) << "an order is never appended to a torn record";
    // The refusal leaves the torn journal exactly as it was.
    EXPECT_EQ(content("vlt.dat"), journal);

    const Result<QStringList> settled = settleJournal(dir(), QDateTime::currentDateTime());
    ASSERT_TRUE(settled.ok()) << settled.error().toStdString();
    const Result<WrittenOrder> written = writeSubmittedOrder(dir(), submitted(137));
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    // After settling, 40 whole records remain, so the new order becomes record 41. Its archive
    // copy is named with that number padded to six digits.
    EXPECT_EQ(written->recordNumber, 41);
    EXPECT_TRUE(written->archiveProblem.isEmpty()) << written->archiveProblem.toStdString();
    EXPECT_EQ(content("archive/000041.html"), content("vl1.html"));
    // Only the new order's document is archived; the record set aside by settling gets no archive
    // file.
    EXPECT_EQ(QDir(file("archive")).entryList(QDir::Files), QStringList{"000041.html"});
}

// The archive cannot take the document: the order is written whole all the same, and the
// problem names the archived file.
class ArchiveFailure : public WriteSubmittedOrder,
                       public ::testing::WithParamInterface<std::function<void(QDir&)>> {};

TEST_P(ArchiveFailure, isReportedAndTheOrderIsWrittenWhole) {
    // The parameter damages the data folder before the write, so the archive step is the one that
    // fails.
    QDir data(m_tmp.path());
    GetParam()(data);

    const Result<WrittenOrder> written = writeSubmittedOrder(dir(), submitted(137));
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    // The journal starts empty, so this is record 1 even though the counter goes from 4 to 5.
    EXPECT_EQ(written->recordNumber, 1);
    EXPECT_TRUE(written->archiveProblem.contains("archive/000001.html"))
        << written->archiveProblem.toStdString();
    EXPECT_EQ(content("vlt.dat"), journalLines(submitted(137).record));
    EXPECT_EQ(content("vlc.dat"), QByteArray(" 5 \r\n"));
    EXPECT_TRUE(content("const.dat").startsWith("\"Cohen, Dan\"")) << "the steps after it ran";
    EXPECT_EQ(content("hes.dat"), QByteArray("Municipality\r\nNew Account\r\n"));
    EXPECT_EQ(content("vl.url"), shortcutContent(dir()));
}

INSTANTIATE_TEST_SUITE_P(Table, ArchiveFailure,
                         ::testing::Values(
                             // A file where the folder belongs.
                             [](QDir& d) {
                                 // Opening for writing creates an empty file named archive where
                                 // the archive folder would go; the file closes when the lambda
                                 // returns.
                                 QFile blocker(d.filePath("archive"));
                                 ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
                             },
                             // A folder where the document belongs.
                             [](QDir& d) { ASSERT_TRUE(d.mkpath("archive/000001.html")); }),
                         [](const auto& tc) {
                             // Test names follow the order of the two lambdas above.
                             return tc.index == 0 ? "fileInsteadOfFolder" : "folderInsteadOfFile";
                         });

struct FailureCase {
    const char* name;
    // Takes the order by reference, so a case can empty or replace its template as well as change
    // files.
    std::function<void(QDir&, SubmittedOrder&)> breakIt; // damages the data directory or the order
    const char* named;                                   // the file the message names
};

class SubmittedOrderFailures : public WriteSubmittedOrder,
                               public ::testing::WithParamInterface<FailureCase> {};

// Whatever can be found out before writing stops the submission with no file touched, so a
// failed order never leaves a journal record without its document.
TEST_P(SubmittedOrderFailures, leaveEveryFileUnchanged) {
    // A non-const copy, so breakIt can change the order that is then written.
    SubmittedOrder order = submitted(137);
    QDir data(m_tmp.path());
    GetParam().breakIt(data, order);
    // The snapshot is taken after the damage, so only changes made by writeSubmittedOrder make the
    // comparison fail.
    const QMap<QString, QByteArray> before = everyFile();

    const Result<WrittenOrder> status = writeSubmittedOrder(dir(), order);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().contains(GetParam().named)) << status.error().toStdString();
    EXPECT_EQ(everyFile(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SubmittedOrderFailures,
    ::testing::Values(
        FailureCase{"empty_template", [](QDir&, SubmittedOrder& o) { o.templateBytes.clear(); }, "sbl.htm"},
        FailureCase{
            "template_without_body_marker",
            [](QDir&, SubmittedOrder& o) { o.templateBytes = "<html><head></head>\r\n<td>###04</td>\r\n"; },
            "sbl.htm"},
        FailureCase{"missing_heading", [](QDir& d, SubmittedOrder&) { d.remove("korok.txt"); }, "korok.txt"},
        FailureCase{"missing_order_counter", [](QDir& d, SubmittedOrder&) { d.remove("vlc.dat"); },
                    "vlc.dat"},
        FailureCase{"missing_count_file_of_a_learned_list",
                    [](QDir& d, SubmittedOrder&) { d.remove("hescol.dat"); }, "hescol.dat"},
        // Found before the journal is touched: a folder where the document goes.
        FailureCase{"document_path_is_a_folder", [](QDir& d, SubmittedOrder&) { d.mkdir("vl1.html"); },
                    "vl1.html"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(WriteSubmittedOrder, countFileOfAListNotLearnedIsNotNeeded) {
    // The project is chosen (index 0), so the project list learns nothing and its count file is
    // not needed.
    QFile::remove(file("procol.dat"));
    EXPECT_TRUE(writeSubmittedOrder(dir(), submitted(137)).ok());
}

TEST_F(WriteSubmittedOrder, failureAfterTheJournalSaysTheOrderIsRecorded) {
    // A disk that fills while the document is written: nothing could tell beforehand.
    Result<WrittenOrder> status = WrittenOrder{};
    {
        // Held only for the single call, so its scope ends before the files are read back.
        const velmora::data::WriteFailureForTesting fullDisk("vl1.html", 10);
        status = writeSubmittedOrder(dir(), submitted(137));
    }
    ASSERT_FALSE(status.ok());
    // The message names both the journal already written and the document that failed, so the user
    // knows the order is recorded.
    EXPECT_TRUE(status.error().contains("vlt.dat")) << status.error().toStdString();
    EXPECT_TRUE(status.error().contains("vl1.html")) << status.error().toStdString();
    EXPECT_EQ(content("vlt.dat"), journalLines(submitted(137).record));
    EXPECT_EQ(content("vlc.dat"), QByteArray(" 5 \r\n"));
    // Settings and list learning come after the document, so they do not run here.
    EXPECT_EQ(content("const.dat"), QByteArray("Old\r\n000\r\nOld H\r\n   \r\n")) << "later steps do not run";
    EXPECT_TRUE(QFile::exists(file("pending-order.dat"))) << "the next start completes the order";
}

// What a submission learns, over typed (index -1 with a text), chosen (an index) and cleared
// (index -1, no text) rows: the list files and their count files byte for byte.
struct LearningCase {
    const char* name;
    QString account;
    int accountIndex;
    QString project;
    int projectIndex;
    std::array<QString, 5> recipients;
    std::array<int, 5> recipientIndexes;
    QByteArray hes, hescol, pro, procol, lis, liscol;
};

class LearnedFiles : public WriteSubmittedOrder, public ::testing::WithParamInterface<LearningCase> {};

TEST_P(LearnedFiles, listsAndCountsAfterTheOrder) {
    // Each row sets the form's account, project and recipients with their indexes, then compares
    // all six list and count files after one submission.
    const LearningCase& c = GetParam();
    m_form.account = c.account;
    m_form.project = c.project;
    for (std::size_t row = 0; row < 5; ++row)
        m_form.recipients.at(row) = c.recipients.at(row);
    m_form.indexes = ListIndexes{c.accountIndex,
                                 c.projectIndex,
                                 {c.recipientIndexes[0], c.recipientIndexes[1], c.recipientIndexes[2],
                                  c.recipientIndexes[3], c.recipientIndexes[4]}};
    const Result<WrittenOrder> status = writeSubmittedOrder(dir(), submitted(137));
    ASSERT_TRUE(status.ok()) << status.error().toStdString();
    EXPECT_EQ(content("hes.dat"), c.hes);
    EXPECT_EQ(content("hescol.dat"), c.hescol);
    EXPECT_EQ(content("pro.dat"), c.pro);
    EXPECT_EQ(content("procol.dat"), c.procol);
    EXPECT_EQ(content("lis.dat"), c.lis);
    EXPECT_EQ(content("liscol.dat"), c.liscol);
}

// Chosen rows (an index) and cleared rows (-1 with no text) learn nothing. Only rows with -1 and a
// text are appended, and their count file goes up by one for each.
INSTANTIATE_TEST_SUITE_P(
    Table, LearnedFiles,
    ::testing::Values(LearningCase{"everythingChosen",
                                   "Municipality",
                                   0,
                                   "Tower",
                                   0,
                                   {"Beta", "Alpha", "Alpha", "Alpha", "Alpha"},
                                   {1, 0, 0, 0, 0},
                                   "Municipality\r\n",
                                   " 1 \r\n",
                                   "Tower\r\n",
                                   " 1 \r\n",
                                   "Alpha\r\nBeta\r\n",
                                   " 2 \r\n"},
                      // The load step fills all five rows; clearing the unused ones is the normal case.
                      LearningCase{"unusedRowsCleared",
                                   "Municipality",
                                   0,
                                   "Tower",
                                   0,
                                   {"Beta", "", "", "", ""},
                                   {1, -1, -1, -1, -1},
                                   "Municipality\r\n",
                                   " 1 \r\n",
                                   "Tower\r\n",
                                   " 1 \r\n",
                                   "Alpha\r\nBeta\r\n",
                                   " 2 \r\n"},
                      LearningCase{"everyListCleared",
                                   "",
                                   -1,
                                   "",
                                   -1,
                                   {"", "", "", "", ""},
                                   {-1, -1, -1, -1, -1},
                                   "Municipality\r\n",
                                   " 1 \r\n",
                                   "Tower\r\n",
                                   " 1 \r\n",
                                   "Alpha\r\nBeta\r\n",
                                   " 2 \r\n"},
                      // A typed text is learned cleaned, also when it equals an entry; cleared rows beside it
                      // add nothing.
                      LearningCase{"typedAmongCleared",
                                   "Acme, Ltd",
                                   -1,
                                   "Tower",
                                   -1,
                                   {"", "Gamma \"G\"", "", "Beta", ""},
                                   {-1, -1, -1, -1, -1},
                                   "Municipality\r\nAcme; Ltd\r\n",
                                   " 2 \r\n",
                                   "Tower\r\nTower\r\n",
                                   " 2 \r\n",
                                   "Alpha\r\nBeta\r\nGamma ''G''\r\nBeta\r\n",
                                   " 4 \r\n"},
                      LearningCase{"typedAndChosenRecipients",
                                   "Municipality",
                                   0,
                                   "Tower",
                                   0,
                                   {"Delta", "Alpha", "Epsilon", "", "Beta"},
                                   {-1, 0, -1, -1, 1},
                                   "Municipality\r\n",
                                   " 1 \r\n",
                                   "Tower\r\n",
                                   " 1 \r\n",
                                   "Alpha\r\nBeta\r\nDelta\r\nEpsilon\r\n",
                                   " 4 \r\n"}),
    [](const auto& tc) { return std::string(tc.param.name); });

} // namespace

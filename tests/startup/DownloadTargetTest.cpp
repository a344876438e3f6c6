/*
 * Tests DownloadTarget, which writes a downloaded body into a file chunk by chunk: open() with a
 * path and an optional Replace mode, append() for each chunk, then commit() or close(), with
 * failed() and error() reporting trouble. The cases check that chunks join with no gap and that an
 * older, longer file is fully overwritten. A failed write must name the file and leave either an
 * emptied file (AtOpen) or the old one (OnCommit), with nothing else beside it. A path that cannot
 * be created must fail open(), and OnCommit must keep the old content until commit().
 */
#include "startup/DownloadTarget.h"

#include "data/FileIo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using velmora::startup::DownloadTarget;

namespace {

// The old file is longer than the new body, so a pass shows that the default open() truncates
// rather than overwriting in place.
TEST(DownloadTarget, chunksFollowEachOtherWithNothingBetween) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ruf29.dat");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and longer page that must go entirely");
    old.close();

    DownloadTarget target;
    ASSERT_TRUE(target.open(path).ok());
    // Joined, "A kod1" and "01 EM:a\r\n" give "A kod101 EM:a\r\n", so no separator is inserted;
    // the empty third append must add nothing.
    target.append("A kod1");
    target.append("01 EM:a\r\n");
    target.append("");
    // This is the default mode and there is no commit() here, yet the read below expects the new
    // body after close().
    target.close();
    EXPECT_FALSE(target.failed());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("A kod101 EM:a\r\n"));
}

// A full disk leaves the body incomplete; the caller must be able to tell, and no half body takes
// the file's place.
TEST(DownloadTarget, failedWriteIsReportedWithTheFileNameAndReplacesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ruf29.dat");
    // Both replace modes run against the same path, and the old file is rewritten with Truncate
    // each round so every mode starts from the same old content.
    for (const DownloadTarget::Replace when :
         {DownloadTarget::Replace::AtOpen, DownloadTarget::Replace::OnCommit}) {
        SCOPED_TRACE(when == DownloadTarget::Replace::AtOpen ? "AtOpen" : "OnCommit");
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("Old kod001 EM:old\r\n");
        old.close();
        // Set up for ruf29.dat with 100; the two 80-byte appends reach 160 bytes, and the test
        // expects failed() after the second.
        const velmora::data::WriteFailureForTesting fullDisk("ruf29.dat", 100);
        DownloadTarget target;
        ASSERT_TRUE(target.open(path, when).ok());
        target.append(QByteArray(80, 'x'));
        target.append(QByteArray(80, 'y'));
        EXPECT_TRUE(target.failed());
        // commit() after a failed append must not succeed.
        EXPECT_FALSE(target.commit().ok());
        target.close();
        // error() must name the file so the user can tell which file the failure belongs to.
        EXPECT_TRUE(target.error().contains("ruf29.dat")) << target.error().toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Emptied at the start when so asked, never half-filled.
        EXPECT_EQ(file.readAll(), when == DownloadTarget::Replace::AtOpen
                                      ? QByteArray()
                                      : QByteArray("Old kod001 EM:old\r\n"));
        // The directory must hold ruf29.dat alone after close(), whatever the mode.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ruf29.dat"})
            << "no file left beside it";
    }
}

TEST(DownloadTarget, fileThatCannotBeCreatedIsAnError) {
    QTemporaryDir dir;
    DownloadTarget target;
    // The parent folder does not exist, so open() fails. The Status carries the file name and
    // isOpen() stays false.
    const velmora::Status opened = target.open(dir.filePath("missing-folder/ruf29.dat"));
    EXPECT_FALSE(opened.ok());
    EXPECT_TRUE(opened.error().contains("ruf29.dat"));
    EXPECT_FALSE(target.isOpen());
}

} // namespace

namespace {

// Replace::OnCommit: the old page stays until the new one is complete and committed.
TEST(DownloadTarget, replaceOnCommitKeepsTheOldFileUntilCommit) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ruf29.dat");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("Old kod001 EM:old\r\n");
    old.close();
    // Reads the file afresh on each call and returns "<missing>" when it cannot be opened, so a
    // vanished file shows as a mismatch rather than as an empty body.
    const auto content = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };

    DownloadTarget dropped;
    ASSERT_TRUE(dropped.open(path, DownloadTarget::Replace::OnCommit).ok());
    // Half a page goes in and the target is then closed without commit(), so both checks expect
    // the old bytes.
    dropped.append("Half a pa");
    EXPECT_EQ(content(), QByteArray("Old kod001 EM:old\r\n")) << "the old page stays during the download";
    dropped.close();
    EXPECT_EQ(content(), QByteArray("Old kod001 EM:old\r\n")) << "closed without commit: nothing replaced";

    DownloadTarget committed;
    ASSERT_TRUE(committed.open(path, DownloadTarget::Replace::OnCommit).ok());
    committed.append("New kod002 ");
    committed.append("EM:new\r\n");
    // The body arrives in two appends; only after commit() does the file hold the new body.
    EXPECT_TRUE(committed.commit().ok());
    EXPECT_EQ(content(), QByteArray("New kod002 EM:new\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ruf29.dat"}) << "no file left beside it";
}

} // namespace

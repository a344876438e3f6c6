#pragma once

#include "data/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <memory>

class QSaveFile;

// The only places where the program touches the file system for its data files. Each call opens
// the file, does one operation and closes it again.
namespace velmora::data {

// The whole file as bytes. A missing file is an error whose text names the file.
Result<QByteArray> readFile(const QString& path);

bool fileExists(const QString& path);

// Replaces the file as a whole: the new content is written beside it and renamed over it, so a
// crash leaves either the old or the new file, never a mix. A write that fails (a full disk)
// leaves the old file as it was and is an error naming the file. A new file gets the permissions
// of any file the user creates (the umask); a replaced one keeps its own.
Status writeFileAtomic(const QString& path, QByteArrayView bytes);

// Writes a file that does not exist yet, in the same way; a file that is already there is left
// alone and is an error.
Status writeNewFile(const QString& path, QByteArrayView bytes);

// A file replaced as a whole by bytes that arrive in parts (a download while its request runs):
// they go to a file beside it, which takes its place in one rename at commit(). Until then, and
// for good when a write fails or the replacement is dropped, the file keeps its old bytes.
class FileReplacement {
public:
    FileReplacement();
    ~FileReplacement(); // drops what was written unless it was committed
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Starts a replacement of the file (dropping one still open). An error names the file.
    Status open(const QString& path);
    bool isOpen() const;
    const QString& path() const { return m_path; }

    // Appends the bytes. After a failed write every later append is dropped, and commit()
    // refuses to replace the file.
    void append(QByteArrayView bytes);
    bool failed() const { return m_failed; }
    // Why the replacement failed (Hebrew, names the file); empty while nothing failed.
    const QString& error() const { return m_error; }

    // The file takes what was appended, in one rename; or it stays as it was, and the error
    // names it.
    Status commit();
    // Nothing is replaced; what was written beside the file is removed.
    void drop();

private:
    void fail(const QString& reason);
    friend Status writeFileAtomic(const QString& path, QByteArrayView bytes);

    std::unique_ptr<QSaveFile> m_file;
    QString m_path;
    QByteArray m_written; // kept only while a write-step hook wants the bytes
    qint64 m_size = 0;
    qint64 m_failAfter = -1; // a test's full disk: the bytes that still fit
    int m_failError = 0;
    bool m_failed = false;
    bool m_reportSteps = true; // false inside writeFileAtomic, which reports its own steps
    QString m_error;
};

// Appends the bytes in one write and flushes them to disk before returning, creating the file if
// it does not exist. A short write is undone (the file is cut back to its old size), so a record
// is either wholly there or not at all.
Status appendDurable(const QString& path, QByteArrayView bytes);

// Cuts the file back to its first `size` bytes and flushes it to disk (a record appended only in
// part is taken off again this way). An error names the file.
Status truncateFile(const QString& path, qint64 size);

// Deletes the file; a file that does not exist is no error.
Status removeFile(const QString& path);

// Deletes what whole-file rewrites cut short left in the folder: the temporary file of an atomic
// rewrite ("vlc.dat.Ab3xYz", the file's name and six letters or digits) stays behind when the
// process ends in the moment between naming it and renaming it over the file, which keeps its
// old content. Only names of the program's own kinds of file (.dat, .htm, .html, .url) are
// taken, and the probe of checkFolderWritable(). Returns the names removed; a file that cannot be
// removed is left (it harms nothing).
QStringList removeInterruptedRewrites(const QString& folder);

// Whether the file can be written, as far as that can be known before writing it: a file that
// exists must be writable and no folder. An error names the file. (A full disk shows only when
// the bytes are written.)
Status checkWritable(const QString& path);

// Whether a new file can be created in the folder (a read-only folder or file system, a folder
// that is missing). Leaves nothing behind. An error names the folder.
Status checkFolderWritable(const QString& folder);

// The steps of a write, for the crash tests: a hook set with setWriteStepHookForTesting() is
// called at each of them and may end the process there, so that a test can stop a submission at
// every write and in the middle of one.
enum class WriteStep {
    Begin,   // nothing written yet; newBytes are the bytes to be written (rewrite or append) or
             // the bytes that stay (truncate)
    Partial, // about half of the bytes written (a rewrite: into the new file beside the old)
    Written, // all bytes written, not yet renamed over the old file or flushed to disk
    Done,    // the write is complete
};
enum class WriteKind { Rewrite, Append, Truncate, Remove };
using WriteStepHook = void (*)(const QString& path, WriteKind kind, WriteStep step, QByteArrayView newBytes);
// Sets the hook (nullptr: none). Not for the program; one hook for the whole process.
void setWriteStepHookForTesting(WriteStepHook hook);

// For tests: while an object of this class lives, every write to the file of the given name (its
// bare name, or its path below the data directory such as "archive/000001.html") fails: with
// ENOSPC (a full disk) the write stores the first `bytesBeforeFailure` bytes and then fails as a
// full disk makes it fail; with any other error (EROFS, EACCES: a read-only data directory) the
// file cannot be opened for writing at all. A rewrite, an append and a replacement
// (writeFileAtomic(), appendDurable(), FileReplacement) are all affected, so a test can check that
// a failed write leaves the old file in place. One at a time.
class WriteFailureForTesting {
public:
    WriteFailureForTesting(QString fileName, qint64 bytesBeforeFailure, int error = ENOSPC);
    ~WriteFailureForTesting();
    WriteFailureForTesting(const WriteFailureForTesting&) = delete;
    WriteFailureForTesting& operator=(const WriteFailureForTesting&) = delete;
};

} // namespace velmora::data

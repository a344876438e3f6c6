/*
 * Implements the data-file operations on top of QFile, QSaveFile and QTemporaryFile, plus two
 * process-wide test seams that steer them. A failure set by a WriteFailureForTesting object is
 * looked up per path by injectedFailure(), and makes FileReplacement, writeFileAtomic(),
 * appendDurable(), truncateFile() and checkWritable() fail as a full disk or an unwritable file
 * would. A step hook is called through step() at Begin, Partial, Written and Done of each write,
 * so a crash test can end the process between them. writeFileAtomic() drives a FileReplacement
 * with the replacement's own step reports turned off. Error texts are Hebrew and name the file by
 * its bare name.
 */
#include "data/FileIo.h"

#include "data/FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace velmora::data {
namespace {

// Only the bare name, so error texts never show the folder.
QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

// Text for errno values that have no Qt device error behind them: injected failures and EISDIR.
QString reasonText(int error) {
    return QString::fromLocal8Bit(strerror(error));
}

// Only ENOSPC lets bytes through up to bytesBeforeFailure; any other error refuses the file at
// open.
struct InjectedWriteFailure {
    QString fileName;
    qint64 bytesBeforeFailure = 0;
    int error = ENOSPC;

    bool fullDisk() const { return error == ENOSPC; }
};
// Empty while no WriteFailureForTesting lives; a second object overwrites the first.
std::optional<InjectedWriteFailure> g_writeFailure;

// Matches the bare name or a path ending in "/" plus the name, so "archive/000001.html" matches
// ".../data/archive/000001.html"; fromNativeSeparators lets backslash paths match too.
const InjectedWriteFailure* injectedFailure(const QString& path) {
    if (!g_writeFailure)
        return nullptr;
    const QString& name = g_writeFailure->fileName;
    if (fileName(path) == name || QDir::fromNativeSeparators(path).endsWith(u'/' + name))
        return &*g_writeFailure;
    return nullptr;
}

// Null means step() does nothing.
WriteStepHook g_writeStepHook = nullptr;

void step(const QString& path, WriteKind kind, WriteStep at, QByteArrayView bytes = {}) {
    if (g_writeStepHook)
        g_writeStepHook(path, kind, at, bytes);
}

QString cannotWrite(const QString& path, const QString& reason) {
    return QStringLiteral(u"לא ניתן לכתוב את הקובץ %1: %2").arg(fileName(path), reason);
}

} // namespace

WriteFailureForTesting::WriteFailureForTesting(QString fileName, qint64 bytesBeforeFailure, int error) {
    g_writeFailure = InjectedWriteFailure{std::move(fileName), bytesBeforeFailure, error};
}

// Clears the failure whichever object set it.
WriteFailureForTesting::~WriteFailureForTesting() {
    g_writeFailure.reset();
}

void setWriteStepHookForTesting(WriteStepHook hook) {
    g_writeStepHook = hook;
}

// The existence check comes first so that a missing file gets its own "not found" text rather than
// an open error.
Result<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return Result<QByteArray>::failure(QStringLiteral(u"הקובץ %1 לא נמצא.").arg(fileName(path)));
    if (!file.open(QIODevice::ReadOnly))
        return Result<QByteArray>::failure(
            QStringLiteral(u"לא ניתן לקרוא את הקובץ %1: %2").arg(fileName(path), file.errorString()));
    return file.readAll();
}

bool fileExists(const QString& path) {
    return QFileInfo::exists(path);
}

FileReplacement::FileReplacement() = default;

// An uncommitted QSaveFile removes its file beside the target as it goes.
FileReplacement::~FileReplacement() = default;

// Resets every field so one object can be reused; drop() first discards any uncommitted file
// beside the target.
Status FileReplacement::open(const QString& path) {
    drop();
    m_path = path;
    m_written.clear();
    m_size = 0;
    m_failAfter = -1;
    m_failError = 0;
    m_failed = false;
    m_error.clear();
    // A non-ENOSPC failure fails before any file is created; ENOSPC only records how many bytes
    // still fit.
    if (const InjectedWriteFailure* failure = injectedFailure(path)) {
        if (!failure->fullDisk()) {
            fail(reasonText(failure->error));
            return Status::failure(m_error);
        }
        m_failAfter = failure->bytesBeforeFailure;
        m_failError = failure->error;
    }
    auto file = std::make_unique<QSaveFile>(path);
    // Unbuffered, so that a full disk fails the very write that does not fit. A buffered QSaveFile
    // learns of it only when it flushes on commit, and then renames the short file over the old
    // one all the same.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(file->errorString());
        return Status::failure(m_error);
    }
    m_file = std::move(file);
    return {};
}

bool FileReplacement::isOpen() const {
    return m_file != nullptr;
}

// Appends before open() or after a failure are ignored, so the first error stays the one reported.
void FileReplacement::append(QByteArrayView bytes) {
    if (!m_file || m_failed || bytes.isEmpty())
        return;
    // Writes only the room left, then fails: with m_failAfter 10, m_size 8 and 5 bytes, 2 bytes
    // are written, m_size becomes 10 and the replacement fails.
    if (m_failAfter >= 0 && m_size + bytes.size() > m_failAfter) {
        const qint64 room = std::max<qint64>(0, m_failAfter - m_size);
        m_file->write(bytes.data(), room);
        m_size += room;
        fail(reasonText(m_failError));
        return;
    }
    if (m_file->write(bytes.data(), bytes.size()) != bytes.size()) {
        fail(m_file->errorString());
        return;
    }
    m_size += bytes.size();
    // The bytes are copied only when a hook exists and this object reports its own steps.
    if (g_writeStepHook && m_reportSteps)
        m_written.append(bytes);
}

Status FileReplacement::commit() {
    // Without a file, keeps the error of a failed open() rather than replacing it.
    if (!m_file) {
        if (!m_failed)
            fail(QStringLiteral(u"הקובץ לא נפתח לכתיבה"));
        return Status::failure(m_error);
    }
    // A test's full disk fails every write of the file that writes anything, also one whose
    // bytes would have fitted (an empty file takes no room).
    if (m_failAfter >= 0 && !m_failed && m_size > 0)
        fail(reasonText(m_failError));
    if (m_failed) {
        drop();
        return Status::failure(m_error);
    }
    // Appends report no steps, so Begin and Written are reported together here, each carrying all
    // the bytes.
    if (m_reportSteps) {
        step(m_path, WriteKind::Rewrite, WriteStep::Begin, m_written);
        step(m_path, WriteKind::Rewrite, WriteStep::Written, m_written);
    }
    // Whatever the device noted beyond the writes' own results stops the rename as well.
    if (m_file->error() != QFileDevice::NoError) {
        fail(m_file->errorString());
        drop();
        return Status::failure(m_error);
    }
    // The file is released, so isOpen() is false; a later commit() finds m_failed set and returns
    // this same error.
    if (!m_file->commit()) {
        m_failed = true;
        m_error =
            QStringLiteral(u"לא ניתן לשמור את הקובץ %1: %2").arg(fileName(m_path), m_file->errorString());
        m_file.reset();
        return Status::failure(m_error);
    }
    m_file.reset();
    if (m_reportSteps)
        step(m_path, WriteKind::Rewrite, WriteStep::Done, m_written);
    m_written.clear();
    return {};
}

// Leaves m_failed and m_error, so failed() and error() still report after a drop.
void FileReplacement::drop() {
    m_file.reset();
    m_written.clear();
}

void FileReplacement::fail(const QString& reason) {
    m_failed = true;
    m_error = cannotWrite(m_path, reason);
}

// Begin is reported before open, so the hook also sees writes whose open fails; m_reportSteps is
// false so that commit() does not report Begin, Written and Done a second time.
Status writeFileAtomic(const QString& path, QByteArrayView bytes) {
    step(path, WriteKind::Rewrite, WriteStep::Begin, bytes);
    FileReplacement file;
    file.m_reportSteps = false;
    if (const Status opened = file.open(path); !opened)
        return opened;
    // Written in two parts only so that a crash test can stop between them.
    const qsizetype first = g_writeStepHook ? bytes.size() / 2 : bytes.size();
    file.append(bytes.first(first));
    // After an injected failure in the first part the second part and its Partial step are
    // skipped.
    if (first < bytes.size() && !file.failed()) {
        step(path, WriteKind::Rewrite, WriteStep::Partial, bytes);
        file.append(bytes.sliced(first));
    }
    // Checked before Written so the hook is never told that failed bytes were all written.
    if (file.failed())
        return Status::failure(file.error());
    step(path, WriteKind::Rewrite, WriteStep::Written, bytes);
    if (const Status committed = file.commit(); !committed)
        return committed;
    step(path, WriteKind::Rewrite, WriteStep::Done, bytes);
    return {};
}

// Checks existence, then writes exactly as writeFileAtomic() does.
Status writeNewFile(const QString& path, QByteArrayView bytes) {
    if (fileExists(path))
        return Status::failure(QStringLiteral(u"הקובץ %1 כבר קיים ולא נכתב מחדש.").arg(fileName(path)));
    return writeFileAtomic(path, bytes);
}

// An injected ENOSPC passes here, since a full disk shows only when bytes are written; a file that
// does not exist yet counts as writable.
Status checkWritable(const QString& path) {
    if (const InjectedWriteFailure* failure = injectedFailure(path); failure && !failure->fullDisk())
        return Status::failure(cannotWrite(path, reasonText(failure->error)));
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isDir())
        return Status::failure(cannotWrite(path, reasonText(EISDIR)));
    // Opened for appending and closed again: the file's content and time stay as they are.
    QFile file(path);
    // Append mode leaves the existing bytes untouched.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return Status::failure(cannotWrite(path, file.errorString()));
    return {};
}

// QTemporaryFile replaces XXXXXX with six characters, so a probe left behind by a crash matches
// removeInterruptedRewrites().
Status checkFolderWritable(const QString& folder) {
    // A file of its own, removed again when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".velmora-write-test-XXXXXX")));
    if (!probe.open())
        return Status::failure(QStringLiteral(u"לא ניתן לכתוב בתיקייה %1: %2")
                                   .arg(QDir::toNativeSeparators(folder), probe.errorString()));
    return {};
}

Status appendDurable(const QString& path, QByteArrayView bytes) {
    step(path, WriteKind::Append, WriteStep::Begin, bytes);
    const InjectedWriteFailure* failure = injectedFailure(path);
    if (failure && !failure->fullDisk())
        return Status::failure(QStringLiteral(u"לא ניתן לפתוח את הקובץ %1 להוספה: %2")
                                   .arg(fileName(path), reasonText(failure->error)));
    // Unbuffered, so that the record goes to the file in one write; syncFile() then puts it on the
    // disk, since a record must reach the disk whole.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return Status::failure(
            QStringLiteral(u"לא ניתן לפתוח את הקובץ %1 להוספה: %2").arg(fileName(path), file.errorString()));
    // The size before writing, which fail() cuts the file back to.
    const qint64 before = file.size();
    const auto fail = [&](const QString& reason) {
        // A failed cut-back is ignored; the write's error is returned either way.
        if (!file.resize(before)) {
            // Nothing more can be done here; the reader skips a damaged last record.
        }
        return Status::failure(QStringLiteral(u"לא ניתן להוסיף לקובץ %1: %2").arg(fileName(path), reason));
    };
    qsizetype size = bytes.size();
    // Only ENOSPC reaches here: for 100 bytes and bytesBeforeFailure 40, 40 bytes are written (20
    // and 20 with a hook), then fail() cuts them off and returns the ENOSPC text.
    if (failure)
        size = std::clamp<qsizetype>(failure->bytesBeforeFailure, 0, bytes.size());
    // One write, or two when a crash test wants to stop between them.
    const qsizetype half = g_writeStepHook ? size / 2 : size;
    if (file.write(bytes.data(), half) != half)
        return fail(file.errorString());
    if (half < size) {
        step(path, WriteKind::Append, WriteStep::Partial, bytes);
        if (file.write(bytes.data() + half, size - half) != size - half)
            return fail(file.errorString());
    }
    if (failure)
        return fail(reasonText(failure->error));
    step(path, WriteKind::Append, WriteStep::Written, bytes);
    // The sync comes after the whole record is written, so the record is flushed as one.
    if (const Status synced = syncFile(file); !synced)
        return Status::failure(
            QStringLiteral(u"לא ניתן לשמור את הקובץ %1: %2").arg(fileName(path), synced.error()));
    file.close();
    step(path, WriteKind::Append, WriteStep::Done, bytes);
    return {};
}

Status truncateFile(const QString& path, qint64 size) {
    // The hook gets at Begin the bytes that will remain, read from the file; a file that cannot be
    // opened gives none.
    if (g_writeStepHook) {
        QFile file(path);
        const QByteArray kept = file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
        step(path, WriteKind::Truncate, WriteStep::Begin, kept);
    }
    const auto failed = [&](const QString& reason) {
        return Status::failure(
            QStringLiteral(u"לא ניתן לקצץ את הקובץ %1 לאורכו הקודם: %2").arg(fileName(path), reason));
    };
    // Any injected error, ENOSPC too, refuses the truncation before the file is opened.
    if (const InjectedWriteFailure* failure = injectedFailure(path))
        return failed(reasonText(failure->error));
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return failed(file.errorString());
    if (!file.resize(size))
        return failed(file.errorString());
    if (const Status synced = syncFile(file); !synced)
        return failed(synced.error());
    file.close();
    step(path, WriteKind::Truncate, WriteStep::Done);
    return {};
}

// A missing file returns success without any step being reported.
Status removeFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    step(path, WriteKind::Remove, WriteStep::Begin);
    if (file.remove()) {
        step(path, WriteKind::Remove, WriteStep::Done);
        return {};
    }
    return Status::failure(
        QStringLiteral(u"לא ניתן למחוק את הקובץ %1: %2").arg(fileName(path), file.errorString()));
}

QStringList removeInterruptedRewrites(const QString& folder) {
    // A .dat, .htm, .html or .url name followed by a dot and six letters or digits, or the probe
    // prefix and six characters: "vlc.dat.Ab3xYz" matches, "vlc.dat" does not; case is ignored.
    static const QRegularExpression leftover(
        QStringLiteral(R"(^(.+\.(dat|htm|html|url)\.|\.velmora-write-test-)[A-Za-z0-9]{6}$)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList removed;
    const QDir dir(folder);
    // Hidden is included because the probe's name starts with a dot.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // A file that cannot be removed is left out of the result without an error.
        if (leftover.match(name).hasMatch() && removeFile(dir.filePath(name)).ok())
            removed.append(name);
    }
    return removed;
}

} // namespace velmora::data

#pragma once

#include "data/FileIo.h"
#include "data/Result.h"

#include <QByteArrayView>
#include <QString>

namespace velmora::startup {

// The file that receives an asynchronous response body while its request runs. What arrives
// goes to a file beside it (data::FileReplacement), which takes the file's place only when it is
// complete, so a failed write or a transfer cut short never leaves a file half-written.
class DownloadTarget {
public:
    DownloadTarget() = default;
    DownloadTarget(const DownloadTarget&) = delete;
    DownloadTarget& operator=(const DownloadTarget&) = delete;

    enum class Replace {
        AtOpen,   // the file is emptied at once; close() gives it what arrived
        OnCommit, // the file keeps its content until commit(); close() without it drops what arrived
    };

    // Starts receiving into the file; closes a target still open from before. An error names the
    // file (with Replace::AtOpen the file could not be emptied).
    Status open(const QString& path, Replace when = Replace::AtOpen);
    bool isOpen() const { return m_file.isOpen(); }

    // Appends the bytes. After a failed write the body is incomplete: every later append is
    // dropped and failed() tells the caller not to trust it.
    void append(QByteArrayView bytes);
    bool failed() const { return m_failed; }
    // Why the body is incomplete (Hebrew, names the file); empty while nothing failed.
    const QString& error() const { return m_error; }

    // Ends the target. With Replace::AtOpen the file takes what arrived (a failed write leaves it
    // empty and counts as failed); with Replace::OnCommit it stays as it was. Closing a closed
    // target does nothing.
    void close();
    // The file takes what arrived, in one rename. A failed write or rename is an error (naming
    // the file), and the file then stays as it was.
    Status commit();

private:
    Status fail(const QString& error);

    data::FileReplacement m_file;
    Replace m_when = Replace::AtOpen;
    bool m_failed = false;
    QString m_error;
};

} // namespace velmora::startup

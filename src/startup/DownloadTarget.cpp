/*
 * Collects a response body in a data::FileReplacement beside the file and keeps the first failure
 * in m_failed and m_error. Once a write fails, the replacement is dropped, later appends are
 * ignored, and commit() only repeats that error.
 */
#include "startup/DownloadTarget.h"

namespace velmora::startup {

Status DownloadTarget::open(const QString& path, Replace when) {
    // An earlier target still open is committed (AtOpen) or dropped before the new file is used.
    close();
    m_when = when;
    m_failed = false;
    m_error.clear();
    if (when == Replace::AtOpen) {
        if (const Status emptied = data::writeFileAtomic(path, {}); !emptied)
            return fail(emptied.error());
    }
    if (const Status opened = m_file.open(path); !opened)
        return fail(opened.error());
    return {};
}

void DownloadTarget::append(QByteArrayView bytes) {
    if (!m_file.isOpen() || m_failed)
        return;
    m_file.append(bytes);
    if (m_file.failed())
        (void)fail(m_file.error());
}

void DownloadTarget::close() {
    if (!m_file.isOpen())
        return;
    if (m_when == Replace::AtOpen && !m_failed)
        (void)commit();
    m_file.drop();
}

Status DownloadTarget::commit() {
    // A closed target that never failed has nothing left to commit and succeeds.
    if (!m_file.isOpen() && !m_failed)
        return {};
    if (m_failed) {
        m_file.drop();
        return Status::failure(m_error);
    }
    if (const Status committed = m_file.commit(); !committed)
        return fail(committed.error());
    return {};
}

Status DownloadTarget::fail(const QString& error) {
    m_failed = true;
    m_error = error;
    m_file.drop();
    return Status::failure(m_error);
}

} // namespace velmora::startup

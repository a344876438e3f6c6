#pragma once

#include "data/Result.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace velmora::data {

// What setAsideTornTail() did with a journal that did not end on a whole record.
struct TornTail {
    qsizetype lines = 0;   // the lines after the last whole record, now in keptIn
    qsizetype records = 0; // the whole records the journal keeps
    QString keptIn;        // the file beside the journal that holds the lines (absolute)
};

// A journal whose last record is torn (a write cut short by an older program, a file edited or
// copied in part) keeps its whole records only: the lines after the last whole one are moved,
// byte for byte, to a file of their own beside the journal ("vlt-torn-YYYYMMDD-HHMMSS.dat", by
// `now`), which is never deleted, and the journal is cut back to the end of its last whole record.
// So no order is completed with slots that were never typed, and the next order follows the
// whole records. Nothing happens to a journal that ends on a whole record or does not exist.
// The copy is written before the journal is cut: a crash between the two leaves both, never a
// loss. An error names the file.
Result<std::optional<TornTail>> setAsideTornTail(const QString& journalPath, const QDateTime& now);

} // namespace velmora::data

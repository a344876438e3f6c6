/*
 * Writes a submitted order into the data directory in two phases: read-only checks, then the
 * writes. prepareSubmittedOrder() makes the document in memory and reads the counter files, and
 * checkOrderCanBeWritten() tests writability and disk space. writePreparedOrder() settles any
 * earlier pending order, plans the later writes from the files as they are now, saves that plan
 * atomically, appends the journal record and hands the plan to completePendingOrder().
 * writeSubmittedOrder() chains the three in that order. Errors raised before the journal append
 * carry a not-saved note, and errors raised after it are wrapped by afterJournal().
 */
#include "order/SubmissionWriter.h"

#include "data/CountFile.h"
#include "data/DataFiles.h"
#include "data/FileIo.h"
#include "data/Journal.h"
#include "data/MessageText.h"
#include "data/TextFiles.h"
#include "order/OrderArchive.h"
#include "order/OrderDocument.h"
#include "order/PendingOrder.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace velmora::order {
namespace {

// Appends a line saying the order was not saved; used for failures raised before the journal holds
// the record.
QString notSaved(const QString& error) {
    return error + QStringLiteral(u"\nההזמנה לא נשמרה.");
}

// Wraps an error from the steps after the journal append that completePendingOrder() did not
// finish.
Result<WrittenOrder> afterJournal(const QString& error) {
    return Result<WrittenOrder>::failure(
        QStringLiteral(u"ההזמנה נרשמה ביומן ההזמנות (vlt.dat), אך שמירתה לא הושלמה: %1\n"
                       u"התוכנה תשלים את שמירתה בהפעלה הבאה.")
            .arg(error));
}

// Gives -1 for a missing path, so callers can tell an absent file from an empty one.
qint64 fileSize(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

// What the writes after the journal need, read from the files as they are now.
Result<PendingOrder> planOrder(const data::DataDir& dir, const SubmittedOrder& order,
                               const QByteArray& document) {
    PendingOrder plan;
    plan.orderNumber = order.record.slot(Slot::OrderNumber);
    // A missing journal counts as size 0.
    plan.journalSizeBefore = std::max<qint64>(fileSize(dir.file(data::files::kJournal)), 0);
    plan.journalRecord = data::encodeJournalRecord(toJournalRecord(order.record));
    const Result<double> counter = data::readCount(dir, data::files::kOrderCounter);
    if (!counter)
        return Result<PendingOrder>::failure(counter.error());
    // The value the counter should hold once this order is written: the current value plus one.
    plan.counterAfter = *counter + 1;
    plan.document = document;
    plan.settings = data::settingsFileText(order.settings);
    // Entries are grouped by list file, so one PendingList gathers every recipient row that learns
    // into the address list. For example, two new recipients with an address count of 10 give
    // countAfter 12, and both lines go into appendBytes.
    for (const LearnedEntry& entry : order.learned) {
        auto list = std::find_if(plan.lists.begin(), plan.lists.end(),
                                 [&](const PendingList& l) { return l.listFile == entry.listFile; });
        if (list == plan.lists.end()) {
            const Result<double> count = data::readCount(dir, entry.countFile);
            if (!count)
                return Result<PendingOrder>::failure(count.error());
            PendingList added;
            added.listFile = entry.listFile;
            added.countFile = entry.countFile;
            added.countAfter = *count;
            // Stays -1 when the list file does not exist yet, unlike journalSizeBefore.
            added.sizeBefore = fileSize(dir.file(entry.listFile));
            // A last line without a line ending gets one first, so the first new entry starts on a
            // line of its own.
            if (data::lastLineIsOpen(dir.file(entry.listFile)))
                added.appendBytes = "\r\n";
            plan.lists.append(added);
            // Points list at the element just added, because the earlier iterator was end() and
            // append may move the storage.
            list = plan.lists.end() - 1;
        }
        list->countAfter += 1;
        list->appendBytes += data::joinLines({entry.text});
    }
    return plan;
}

} // namespace

Result<QByteArray> prepareSubmittedOrder(const data::DataDir& dir, const SubmittedOrder& order) {
    const Result<QByteArray> heading = readHeading(dir);
    if (!heading)
        return Result<QByteArray>::failure(heading.error());
    Result<QByteArray> document = generateDocument(order.record, order.templateBytes, *heading);
    if (!document)
        return document;
    // The counters are read here only to prove that they can be read; planOrder() reads them again
    // for their values.
    if (const Result<double> counter = data::readCount(dir, data::files::kOrderCounter); !counter)
        return Result<QByteArray>::failure(counter.error());
    for (const LearnedEntry& entry : order.learned) {
        if (const Result<double> count = data::readCount(dir, entry.countFile); !count)
            return Result<QByteArray>::failure(count.error());
    }
    return document;
}

namespace {

// The checks of checkOrderCanBeWritten(), with the sizes of the template, the document and the
// journal record given.
Status checkWritable(const data::DataDir& dir, const QList<LearnedEntry>& learned, qint64 templateSize,
                     qint64 documentSize, qint64 recordSize) {
    const auto failed = [](const Status& s) {
        return Status::failure(notSaved(s.error()));
    };
    // Each check returns at the first failure, with the not-saved note added.
    if (Status s = data::checkFolderWritable(dir.path()); !s)
        return failed(s);
    const QString archive = dir.file(data::files::kArchiveFolder);
    // An archive folder that does not exist is not checked here.
    if (QFileInfo(archive).isDir()) {
        if (Status s = data::checkFolderWritable(archive); !s)
            return failed(s);
    }
    QList<QString> names{data::files::kTemplate,        data::files::kPendingOrder,  data::files::kJournal,
                         data::files::kOrderCounter,    data::files::kOrderDocument, data::files::kSettings,
                         data::files::kDocumentShortcut};
    for (const LearnedEntry& entry : learned) {
        names.append(entry.countFile);
        names.append(entry.listFile);
    }
    for (const QString& name : names) {
        if (Status s = data::checkWritable(dir.file(name)); !s)
            return failed(s);
    }
    // The order's bytes: the template, the pending file with the document, the journal record,
    // the document and its copy, and room to spare for the small files.
    const qint64 needed = templateSize + 3 * documentSize + 3 * recordSize + 64 * 1024;
    const QStorageInfo storage(dir.path());
    // When the free space cannot be found (invalid storage or a negative figure), the space check
    // is skipped and only writability counts.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed)
        return Status::failure(
            notSaved(QStringLiteral(u"אין די מקום פנוי בדיסק של תיקיית הנתונים %1 (נדרשים %2 בתים).")
                         .arg(data::isolatedPath(QDir::toNativeSeparators(dir.path())))
                         .arg(needed)));
    return {};
}

} // namespace

Status checkOrderCanBeWritten(const data::DataDir& dir, const SubmittedOrder& order,
                              const QByteArray& document) {
    // The journal record is encoded here only to measure its size.
    return checkWritable(dir, order.learned, order.templateBytes.size(), document.size(),
                         data::encodeJournalRecord(toJournalRecord(order.record)).size());
}

Status checkOrderCanBeWrittenBeforeRequest(const data::DataDir& dir, const OrderRecord& record,
                                           const QList<LearnedEntry>& learned) {
    // The last order's template and document are the best guess of this one's.
    constexpr qint64 kAtLeast = 64 * 1024;
    // A missing file has size -1, so it is reckoned at 64 KiB.
    const qint64 templateSize = std::max(kAtLeast, fileSize(dir.file(data::files::kTemplate)));
    const qint64 documentSize = std::max(kAtLeast, fileSize(dir.file(data::files::kOrderDocument)));
    return checkWritable(dir, learned, templateSize, documentSize,
                         data::encodeJournalRecord(toJournalRecord(record)).size());
}

Result<WrittenOrder> writeSubmittedOrder(const data::DataDir& dir, const SubmittedOrder& order) {
    // Checks that write nothing.
    const Result<QByteArray> document = prepareSubmittedOrder(dir, order);
    if (!document)
        return Result<WrittenOrder>::failure(document.error());
    if (Status s = checkOrderCanBeWritten(dir, order, *document); !s)
        return Result<WrittenOrder>::failure(s.error());
    // The document made by prepareSubmittedOrder() is the one written, so it is not made twice.
    return writePreparedOrder(dir, order, *document);
}

Result<WrittenOrder> writePreparedOrder(const data::DataDir& dir, const SubmittedOrder& order,
                                        const QByteArray& document) {
    // A submission cut short earlier is settled first, so that its writes are not mixed with these.
    if (const Result<ResumedOrder> earlier = resumePendingOrder(dir); !earlier)
        return Result<WrittenOrder>::failure(notSaved(earlier.error()));

    // Planned after the resume, so that sizes and counts come from the files as the earlier order
    // left them.
    const Result<PendingOrder> plan = planOrder(dir, order, document);
    if (!plan)
        return Result<WrittenOrder>::failure(notSaved(plan.error()));
    const QString pending = dir.file(data::files::kPendingOrder);
    // The plan is on disk before the journal append, so a stop after the append still leaves what
    // the next start needs to finish the order.
    if (Status s = data::writeFileAtomic(pending, encodePendingOrder(*plan)); !s)
        return Result<WrittenOrder>::failure(notSaved(s.error()));

    // The order itself: once the journal holds it, it is submitted.
    const Result<data::JournalAppend> appended = data::Journal(dir).append(toJournalRecord(order.record));
    if (!appended) {
        // The append undoes itself; settling the pending order makes sure of it.
        const Result<ResumedOrder> settled = resumePendingOrder(dir);
        // When settling the pending order reports Completed, its message replaces the not-saved
        // note.
        if (settled && settled->outcome == ResumedOrder::Completed)
            return Result<WrittenOrder>::failure(appended.error() + u'\n' + settled->message);
        return Result<WrittenOrder>::failure(notSaved(appended.error()));
    }
    WrittenOrder done;
    done.recordNumber = appended->recordNumber;

    // The record number from the append identifies the new record for the archive copy; any
    // failure from here on is reported through afterJournal().
    const Result<CompletedOrder> completed = completePendingOrder(dir, *plan, done.recordNumber);
    if (!completed)
        return afterJournal(completed.error());
    // An archive problem is not a failure: the order is returned as written, together with the
    // problem text.
    done.archiveProblem = completed->archiveProblem;
    return done;
}

} // namespace velmora::order

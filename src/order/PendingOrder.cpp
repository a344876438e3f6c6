/*
 * Writes and reads pending-order.dat and, at start, brings the data directory back in step after a
 * submission that was cut short. The file is a header line followed by length-prefixed sections
 * (key, blank, byte count, CR LF, bytes, CR LF), so a value may hold any bytes, line ends
 * included, and decodePendingOrder rejects anything it cannot read through to the final end
 * section. settleDataDirectory clears interrupted rewrites and then runs settleJournal, which
 * calls resumePendingOrder, setAsideTornJournal and repairOrderCounter in that order.
 * completePendingOrder does the writes after the journal, each setting a file to a fixed content,
 * and removes the pending file last, so a crash before that leaves the whole sequence to be run
 * again.
 */
#include "order/PendingOrder.h"

#include "data/CountFile.h"
#include "data/Cp1255.h"
#include "data/DataFiles.h"
#include "data/FieldReader.h"
#include "data/FileIo.h"
#include "data/Journal.h"
#include "data/JournalRepair.h"
#include "data/MessageText.h"
#include "data/Numbers.h"
#include "data/TextFiles.h"
#include "order/OrderArchive.h"
#include "order/OrderDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>

namespace velmora::order {
namespace {

// The first bytes of the file; bytes that do not begin with exactly this line are not decoded at
// all.
constexpr QByteArrayView kHeader = "velmora pending order 1\r\n";

// Example: key number with the 5-byte value « 4201» gives "number 5", CR LF, « 4201», CR LF; the
// closing CR LF lets SectionReader confirm that the byte count was right.
void putSection(QByteArray& out, QByteArrayView key, QByteArrayView value) {
    out += key;
    out += ' ';
    out += QByteArray::number(value.size());
    out += "\r\n";
    out += value;
    out += "\r\n";
}

// Reads the sections back in order; each must carry the expected key.
class SectionReader {
public:
    explicit SectionReader(QByteArrayView bytes)
        : m_bytes(bytes) {}

    bool atEnd() const { return m_pos == m_bytes.size(); }

    // Gives the section's bytes and moves past it, or nullopt with the position unchanged when
    // there is no header line, the key differs, the size is not a non-negative number, or the
    // value runs past the end or is not followed by CR LF.
    std::optional<QByteArray> next(QByteArrayView key) {
        const qsizetype lineEnd = m_bytes.indexOf("\r\n", m_pos);
        if (lineEnd < 0)
            return std::nullopt;
        const QByteArrayView line = m_bytes.sliced(m_pos, lineEnd - m_pos);
        const qsizetype blank = line.indexOf(' ');
        if (blank < 0 || line.first(blank) != key)
            return std::nullopt;
        bool ok = false;
        const qsizetype size = line.sliced(blank + 1).toLongLong(&ok);
        const qsizetype start = lineEnd + 2;
        // The bound is checked before slicing, so an oversized count fails here; when the header
        // line ends the data, the room left is negative and every size fails.
        if (!ok || size < 0 || size > m_bytes.size() - start - 2 ||
            m_bytes.sliced(start + size, 2) != QByteArrayView("\r\n"))
            return std::nullopt;
        m_pos = start + size + 2;
        return m_bytes.sliced(start, size).toByteArray();
    }

    // The key of the next section, without reading it.
    QByteArrayView peekKey() const {
        // Searches for the first blank anywhere after the position; at the end of the bytes it
        // gives an empty key, which never equals list, so the list loop in decode stops.
        const qsizetype blank = m_bytes.indexOf(' ', m_pos);
        return blank < 0 ? QByteArrayView() : m_bytes.sliced(m_pos, blank - m_pos);
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

QString pendingPath(const data::DataDir& dir) {
    return dir.file(data::files::kPendingOrder);
}

// Slot 1 is stored with blanks around it (« 4201»); the messages show it trimmed.
QString numberForUser(const QByteArray& orderNumber) {
    return QString::fromLatin1(orderNumber).trimmed();
}

// The list file's entries learned: its old bytes and the new lines. A write cut short in the
// middle leaves the old bytes with part of the new ones; the whole file is then written again.
Status completeList(const data::DataDir& dir, const PendingList& list) {
    const QString path = dir.file(list.listFile);
    QByteArray current;
    if (data::fileExists(path)) {
        Result<QByteArray> read = data::readFile(path);
        if (!read)
            return Status::failure(read.error());
        current = std::move(read).value();
    }
    // A sizeBefore of -1 (no list file before) counts as 0 old bytes to keep.
    const qint64 before = std::max<qint64>(list.sizeBefore, 0);
    if (current.size() < before)
        return Status::failure(
            QStringLiteral(u"הקובץ %1 קצר מאשר לפני ההזמנה; לא ניתן להוסיף לו את הרשומות החדשות.")
                .arg(list.listFile));
    // Example: sizeBefore 100 with 20 new bytes: a 120-byte file that already matches is left
    // alone, a 100-byte file gets the 20 bytes appended, and a file cut at 110 or otherwise
    // differing is rewritten whole as the 120 target bytes.
    const QByteArray target = current.first(before) + list.appendBytes;
    if (current == target)
        return {};
    if (current.size() == before)
        return data::appendDurable(path, list.appendBytes);
    // Any other content, a partial append included, is replaced in one atomic write, so a repeated
    // run always ends on the same bytes.
    return data::writeFileAtomic(path, target);
}

} // namespace

QByteArray encodePendingOrder(const PendingOrder& order) {
    // Sections in the fixed order decodePendingOrder expects; each list is a head section followed
    // by its append section, and an empty end section closes the file.
    QByteArray out(kHeader.toByteArray());
    putSection(out, "number", order.orderNumber);
    putSection(out, "journal-size", QByteArray::number(order.journalSizeBefore));
    putSection(out, "record", order.journalRecord);
    putSection(out, "counter", data::numberText(order.counterAfter));
    putSection(out, "document", order.document);
    putSection(out, "settings", order.settings);
    for (const PendingList& list : order.lists) {
        // Four blank-separated fields: list file, count file, size before (-1 allowed) and count
        // after; decode accepts a head only when it splits into exactly four parts.
        const QByteArray head = list.listFile.toLatin1() + ' ' + list.countFile.toLatin1() + ' ' +
                                QByteArray::number(list.sizeBefore) + ' ' +
                                data::numberText(list.countAfter).trimmed();
        putSection(out, "list", head);
        putSection(out, "append", list.appendBytes);
    }
    putSection(out, "end", {});
    return out;
}

std::optional<PendingOrder> decodePendingOrder(QByteArrayView bytes) {
    if (!bytes.startsWith(kHeader))
        return std::nullopt;
    // The six fixed sections must all be present in this order; a missing or misnamed one makes
    // the whole file unreadable.
    SectionReader reader(bytes.sliced(kHeader.size()));
    PendingOrder order;
    const auto number = reader.next("number");
    const auto journalSize = reader.next("journal-size");
    const auto record = reader.next("record");
    const auto counter = reader.next("counter");
    const auto document = reader.next("document");
    const auto settings = reader.next("settings");
    if (!number || !journalSize || !record || !counter || !document || !settings)
        return std::nullopt;
    bool ok = false;
    order.orderNumber = *number;
    order.journalSizeBefore = journalSize->toLongLong(&ok);
    // The journal size must be a whole non-negative number, while the counter value is taken with
    // leadingNumber.
    if (!ok || order.journalSizeBefore < 0)
        return std::nullopt;
    order.journalRecord = *record;
    order.counterAfter = data::leadingNumber(*counter);
    order.document = *document;
    order.settings = *settings;
    // Any number of list pairs, none included; a list head without its append section fails the
    // decode.
    while (reader.peekKey() == QByteArrayView("list")) {
        const auto head = reader.next("list");
        const auto append = reader.next("append");
        if (!head || !append)
            return std::nullopt;
        const QList<QByteArray> parts = head->split(' ');
        if (parts.size() != 4)
            return std::nullopt;
        PendingList list;
        list.listFile = QString::fromLatin1(parts[0]);
        list.countFile = QString::fromLatin1(parts[1]);
        list.sizeBefore = parts[2].toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        list.countAfter = data::leadingNumber(parts[3]);
        list.appendBytes = *append;
        order.lists.append(list);
    }
    // Nothing may follow the end section, so trailing bytes also make the file unreadable.
    if (!reader.next("end") || !reader.atEnd())
        return std::nullopt;
    return order;
}

Result<CompletedOrder> completePendingOrder(const data::DataDir& dir, const PendingOrder& order,
                                            qsizetype recordNumber) {
    // Turns a failed write into the result's error; writes already done stay, which is harmless
    // because each sets a fixed content and the sequence can be repeated.
    const auto failed = [](const Status& status) {
        return Result<CompletedOrder>::failure(status.error());
    };
    CompletedOrder done;
    // The counter, document and settings each get their final content; a failure stops before the
    // pending file is removed.
    if (Status s = data::writeCount(dir, data::files::kOrderCounter, order.counterAfter); !s)
        return failed(s);
    if (Status s = writeDocument(dir, order.document); !s)
        return failed(s);
    // The copy as sent is a record of the order, not a part of it: without it the order stands.
    if (const Status kept = storeSentDocument(dir, recordNumber, order.document); !kept) {
        done.archiveProblem =
            QStringLiteral(u"ההזמנה נשמרה, אך לא ניתן לשמור את העתק המסמך כפי שנשלח (%1): %2")
                .arg(data::files::sentDocument(recordNumber), kept.error());
    }
    if (Status s = data::writeFileAtomic(dir.file(data::files::kSettings), order.settings); !s)
        return failed(s);
    // Per list, its count file is set before its entries; both are repeatable, so a crash between
    // them is settled by the next run.
    for (const PendingList& list : order.lists) {
        if (Status s = data::writeCount(dir, list.countFile, list.countAfter); !s)
            return failed(s);
        if (Status s = completeList(dir, list); !s)
            return failed(s);
    }
    if (Status s = writeShortcut(dir); !s)
        return failed(s);
    // Removed last: while it exists, the next start repeats all of these writes.
    if (Status s = data::removeFile(pendingPath(dir)); !s)
        return failed(s);
    return done;
}

Result<ResumedOrder> resumePendingOrder(const data::DataDir& dir) {
    const QString path = pendingPath(dir);
    // No pending file: the Nothing outcome with an empty message.
    if (!data::fileExists(path))
        return ResumedOrder{};
    const QString journalPath = dir.file(data::files::kJournal);
    // Every failure text says the pending file stays for the next start, and no failure path
    // removes it.
    const auto failure = [&](const QString& why) {
        return Result<ResumedOrder>::failure(
            QStringLiteral(u"הגשת הזמנה קודמת נקטעה באמצע, ולא ניתן ליישב אותה: %1\n"
                           u"הקובץ %2 נשאר בתיקיית הנתונים, והתוכנה תנסה שוב בהפעלה הבאה.")
                .arg(why, data::files::kPendingOrder));
    };

    const Result<QByteArray> bytes = data::readFile(path);
    if (!bytes)
        return failure(bytes.error());
    const std::optional<PendingOrder> order = decodePendingOrder(*bytes);
    if (!order)
        return failure(QStringLiteral(u"הקובץ %1 פגום.").arg(data::files::kPendingOrder));
    const QString number = numberForUser(order->orderNumber);

    QByteArray journal;
    if (data::fileExists(journalPath)) {
        Result<QByteArray> read = data::readFile(journalPath);
        if (!read)
            return failure(read.error());
        journal = std::move(read).value();
    }
    // A journal shorter than before the order cannot hold its record and cannot be cut back to
    // that size, so this is an error.
    if (journal.size() < order->journalSizeBefore)
        return failure(QStringLiteral(u"יומן ההזמנות %1 קצר מאשר לפני ההזמנה מספר %2.")
                           .arg(data::files::kJournal, number));

    // The append adds the record, after line ends that complete a damaged last record, if any.
    const QByteArrayView tail = QByteArrayView(journal).sliced(order->journalSizeBefore);
    // Whole means the bytes after the old end are only CR and LF characters followed by the full
    // record. Example: an old size of 500 and a tail of CR LF plus the record is whole; a tail
    // with half the record is not.
    bool whole = tail.endsWith(order->journalRecord);
    if (whole) {
        for (char c : tail.first(tail.size() - order->journalRecord.size()))
            whole = whole && (c == '\r' || c == '\n');
    }

    ResumedOrder resumed;
    if (!whole) {
        // Nothing after the journal had been written: cutting the part off undoes the order.
        if (!tail.isEmpty()) {
            if (Status s = data::truncateFile(journalPath, order->journalSizeBefore); !s)
                return failure(s.error());
        }
        // The pending file is removed only once the journal is back to its old bytes.
        if (Status s = data::removeFile(path); !s)
            return failure(s.error());
        resumed.outcome = ResumedOrder::NotRecorded;
        resumed.message =
            QStringLiteral(u"הגשת ההזמנה מספר %1 נקטעה לפני שנרשמה ביומן ההזמנות, ולכן ההזמנה לא נשמרה.\n"
                           u"יש להגיש אותה שוב.")
                .arg(number);
        return resumed;
    }

    // The journal holds it: finish the rest.
    const Result<data::JournalScan> shape = data::Journal(journalPath).shape();
    if (!shape)
        return failure(shape.error());
    // The journal's count of whole records, which includes this order, is the record number given
    // for the archive copy.
    const Result<CompletedOrder> completed = completePendingOrder(dir, *order, shape->records);
    if (!completed)
        return failure(QStringLiteral(u"ההזמנה מספר %1 רשומה ביומן ההזמנות, אך השלמת שמירתה נכשלה: %2")
                           .arg(number, completed.error()));
    resumed.outcome = ResumedOrder::Completed;
    resumed.message = QStringLiteral(u"הגשת ההזמנה מספר %1 נקטעה אחרי שנרשמה ביומן ההזמנות. שמירתה הושלמה "
                                     u"עכשיו, ומסמך ההזמנה נמצא בקובץ %2.")
                          .arg(number, documentPath(dir));
    // A failed archive copy does not stop completion; its text is added to the message on a line
    // of its own.
    if (!completed->archiveProblem.isEmpty())
        resumed.message += u'\n' + completed->archiveProblem;
    return resumed;
}

Result<QString> repairOrderCounter(const data::DataDir& dir) {
    const QString counterPath = dir.file(data::files::kOrderCounter);
    // No counter file: nothing is compared and nothing is created.
    if (!data::fileExists(counterPath))
        return QString();
    const Result<data::JournalScan> shape = data::Journal(dir).shape();
    if (!shape)
        return Result<QString>::failure(shape.error());
    // A torn last record is set aside first (setAsideTornTail); until then the count is unsure.
    if (shape->damaged())
        return QString();
    const Result<QByteArray> bytes = data::readFile(counterPath);
    if (!bytes)
        return Result<QString>::failure(bytes.error());
    const std::optional<QByteArray> held = data::firstField(*bytes).toByteArray();
    // The journal's count of whole records, in the counter's number form, is what the counter must
    // hold; the comparison ignores surrounding blanks.
    const auto records = static_cast<double>(shape->records);
    const QByteArray expected = data::numberText(records);
    // The counter holds the number of orders in the journal, written as a number line; anything
    // else (another number, a fraction, no number at all) is set right.
    if (held->trimmed() == expected.trimmed())
        return QString();
    const QString shown = data::fromCp1255(held->trimmed());
    // Readable means the stored text is exactly a number as numberText writes it; it only chooses
    // between the two messages, and the journal's count is written either way. Example: text with
    // no digits is not readable and gets the first message.
    const bool readable = !held->trimmed().isEmpty() &&
                          data::numberText(data::leadingNumber(*held)).trimmed() == held->trimmed();
    if (Status s = data::writeCount(dir, data::files::kOrderCounter, records); !s)
        return Result<QString>::failure(
            QStringLiteral(u"מונה ההזמנות %1 אינו תואם את יומן ההזמנות, ולא ניתן לתקן אותו: %2")
                .arg(data::files::kOrderCounter, s.error()));
    if (!readable)
        return QStringLiteral(u"מונה ההזמנות %1 לא הכיל מספר (\"%2\"). ביומן ההזמנות %3 רשומות %4 הזמנות "
                              u"שלמות, והמונה נקבע ל-%4.")
            .arg(data::files::kOrderCounter, shown, data::files::kJournal)
            .arg(shape->records);
    return QStringLiteral(u"מונה ההזמנות %1 הראה %2, אך ביומן ההזמנות %3 רשומות %4 הזמנות שלמות. "
                          u"המונה תוקן ל-%4.")
        .arg(data::files::kOrderCounter, shown, data::files::kJournal)
        .arg(shape->records);
}

Result<QString> setAsideTornJournal(const data::DataDir& dir, const QDateTime& now) {
    const Result<std::optional<data::TornTail>> torn =
        data::setAsideTornTail(dir.file(data::files::kJournal), now);
    if (!torn)
        return Result<QString>::failure(
            QStringLiteral(u"יומן ההזמנות %1 אינו מסתיים בהזמנה שלמה, ולא ניתן היה להעביר את סופו הקטוע "
                           u"לקובץ משלו: %2")
                .arg(data::files::kJournal, torn.error()));
    // No torn tail: the journal was whole and there is nothing to tell.
    if (!*torn)
        return QString();
    return QStringLiteral(u"יומן ההזמנות %1 לא הסתיים בהזמנה שלמה: %2 השורות שאחרי ההזמנה השלמה האחרונה "
                          u"הועברו לקובץ %3, ולא נמחקו. ביומן נשארו %4 הזמנות שלמות, וההזמנות החדשות "
                          u"יירשמו אחריהן.")
        .arg(data::files::kJournal)
        .arg((*torn)->lines)
        .arg(data::isolatedPath(QDir::toNativeSeparators((*torn)->keptIn)))
        .arg((*torn)->records);
}

Result<QStringList> settleJournal(const data::DataDir& dir, const QDateTime& now) {
    QStringList messages;
    // Resuming comes first, so a partial record from the program's own cut-short submission is cut
    // off there rather than set aside as a torn tail; the counter comes last because it is left
    // alone while the journal is damaged.
    const Result<ResumedOrder> resumed = resumePendingOrder(dir);
    // On a failure only the error is returned; messages collected before it are dropped.
    if (!resumed)
        return Result<QStringList>::failure(resumed.error());
    if (!resumed->message.isEmpty())
        messages.append(resumed->message);
    const Result<QString> torn = setAsideTornJournal(dir, now);
    if (!torn)
        return Result<QStringList>::failure(torn.error());
    if (!torn->isEmpty())
        messages.append(*torn);
    const Result<QString> counter = repairOrderCounter(dir);
    if (!counter)
        return Result<QStringList>::failure(counter.error());
    if (!counter->isEmpty())
        messages.append(*counter);
    return messages;
}

QStringList settleDataDirectory(const data::DataDir& dir) {
    // A rewrite cut short in its last moment leaves its temporary file beside the file, whose
    // old content stands: nothing to tell, only to clear away.
    data::removeInterruptedRewrites(dir.path());
    // The archive folder is cleared in the same way as the data directory itself.
    data::removeInterruptedRewrites(dir.file(QString(data::files::kArchiveFolder)));
    // The current time is passed on to setAsideTornTail through setAsideTornJournal.
    const Result<QStringList> settled = settleJournal(dir, QDateTime::currentDateTime());
    // An error becomes the only entry of the list, so the caller shows it like any other message.
    if (!settled)
        return {settled.error()};
    return *settled;
}

} // namespace velmora::order

/*
 * Reads and appends the order journal, kSlots lines per record. The readers open a JournalLines
 * over the file and either pass over lines without cutting them (shape, the lead-in of find) or
 * take a record's lines as one view and decode each line's first field into a JournalRecord.
 * scanLines serves both the file and text already in memory through the same next and skip calls.
 * A record counts only when all its lines are there; the lines of a shorter tail are reported as
 * damagedLines. append checks the line count before writing, so a new record always starts on a
 * record boundary.
 */
#include "data/Journal.h"

#include "data/CharCodes.h"
#include "data/DataFiles.h"
#include "data/FieldReader.h"
#include "data/FileIo.h"
#include "data/JournalLines.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>

namespace velmora::data {
namespace {

constexpr int kSlots = JournalRecord::kSlots;

// The 38 lines of a record (as nextLines() hands them over), the first `decoded` of them decoded
// into the record.
void decodeRecord(QByteArrayView bytes, int decoded, JournalRecord& record) {
    TextLines lines(bytes);
    QByteArrayView line;
    // Stops early when the lines run out; slots not reached are left as they were.
    for (int slot = 0; slot < decoded && lines.next(line); ++slot)
        decodeCharCodesInto(firstFieldOfLine(line), record.texts[static_cast<std::size_t>(slot)]);
}

// The records of the lines, visited in order. The first decodedSlots lines of a record are
// decoded, the others passed over uncut.
template <typename Lines> JournalScan scanLines(Lines& lines, const JournalVisitor& visit, int decodedSlots) {
    // A negative count decodes nothing and only skips; a count above kSlots decodes every slot.
    decodedSlots = std::clamp(decodedSlots, 0, kSlots);
    JournalScan scan;
    JournalRecord record;
    QByteArrayView line;
    for (;;) {
        qsizetype slot = 0;
        while (slot < decodedSlots && lines.next(line))
            decodeCharCodesInto(firstFieldOfLine(line), record.texts[static_cast<std::size_t>(slot++)]);
        // The rest of the record is skipped only when all the decoded lines were there. For
        // example, with decodedSlots 5 and 40 lines, the first record takes 5 and skips 33; the
        // second gets 2 lines, stays below 5, and ends as 2 damaged lines.
        if (slot == decodedSlots)
            slot += lines.skip(kSlots - decodedSlots);
        // A clean end of the text reaches here with slot 0, so damagedLines is 0 and damaged() is
        // false.
        if (slot < kSlots) {
            scan.damagedLines = slot;
            return scan;
        }
        ++scan.records;
        if (visit && !visit(scan.records, record)) {
            scan.stopped = true;
            return scan;
        }
    }
}

QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

QByteArray encodeJournalRecord(const JournalRecord& record) {
    QByteArray out;
    qsizetype size = 0;
    // Reserves three bytes per text byte plus the CR LF of each line before encoding.
    for (const QByteArray& s : record.texts)
        size += s.size() * 3 + 2;
    out.reserve(size);
    for (const QByteArray& s : record.texts) {
        out += encodeCharCodes(s);
        out += "\r\n";
    }
    return out;
}

JournalScan scanJournalText(QByteArrayView text, const JournalVisitor& visit, int decodedSlots) {
    TextLines lines(text);
    return scanLines(lines, visit, decodedSlots);
}

Journal::Journal(QString path)
    : m_path(std::move(path)) {}

Journal::Journal(const DataDir& dir)
    : m_path(dir.file(files::kJournal)) {}

Result<JournalAppend> Journal::append(const JournalRecord& record) const {
    JournalAppend result;
    QByteArray bytes;
    if (fileExists(m_path)) {
        JournalLines existing;
        if (Status opened = existing.open(m_path); !opened)
            return Result<JournalAppend>::failure(opened.error());
        const qsizetype lines = existing.skipToEnd();
        if (!existing.status())
            return Result<JournalAppend>::failure(existing.status().error());
        // The open last line is counted in `lines`. The CR LF ends it, so that the new record's
        // first line is not joined to it.
        if (existing.endsOpen())
            bytes += "\r\n";
        // A torn last record is never completed with slots nobody typed: it is set aside first
        // (setAsideTornTail), and an append to a journal that still has one is refused.
        if (lines % kSlots != 0)
            return Result<JournalAppend>::failure(
                QStringLiteral(
                    u"יומן ההזמנות %1 אינו מסתיים בהזמנה שלמה (%2 שורות אחרי ההזמנה השלמה האחרונה), "
                    u"ולכן לא נרשמה בו הזמנה חדשה.")
                    .arg(fileName(m_path))
                    .arg(lines % kSlots));
        // For example, 76 lines hold 2 records, so the new one is record 3.
        result.recordNumber = lines / kSlots + 1;
    } else {
        result.recordNumber = 1;
    }
    bytes += encodeJournalRecord(record);
    if (Status written = appendDurable(m_path, bytes); !written)
        return Result<JournalAppend>::failure(written.error());
    return result;
}

Result<JournalRecord> Journal::read(qsizetype recordNumber) const {
    const auto notFound = [&] {
        return Result<JournalRecord>::failure(
            QStringLiteral(u"ביומן ההזמנות %1 אין הזמנה מספר %2.").arg(fileName(m_path)).arg(recordNumber));
    };
    // Numbers whose line offset (recordNumber - 1) * kSlots would overflow qsizetype cannot be in
    // any journal.
    if (recordNumber < 1 || recordNumber - 1 > std::numeric_limits<qsizetype>::max() / kSlots)
        return notFound();
    Result<JournalLookup> lookup = find(recordNumber);
    if (!lookup)
        return Result<JournalRecord>::failure(lookup.error());
    if (lookup->found)
        return std::move(lookup->record);
    const JournalScan& shape = lookup->shape;
    // The damaged error is given only for the record right after the last complete one. For
    // example, with 80 lines, record 3 has 4 of its 38 lines; record 4 is simply not found.
    if (shape.records == recordNumber - 1 && shape.damaged())
        return Result<JournalRecord>::failure(
            QStringLiteral(u"ההזמנה מספר %2 ביומן ההזמנות %1 פגומה: יש בה רק %3 שורות מתוך 38.")
                .arg(fileName(m_path))
                .arg(recordNumber)
                .arg(shape.damagedLines));
    return notFound();
}

Result<JournalLookup> Journal::find(qsizetype recordNumber) const {
    JournalLines lines;
    if (Status opened = lines.open(m_path); !opened)
        return Result<JournalLookup>::failure(opened.error());
    JournalLookup lookup;
    qsizetype passed = 0;
    // A number out of range still reads the file to its end, so the shape is reported.
    if (recordNumber >= 1 && recordNumber - 1 <= std::numeric_limits<qsizetype>::max() / kSlots) {
        const qsizetype before = (recordNumber - 1) * kSlots;
        passed = lines.skip(before);
        // Fewer lines passed than asked means the journal ended before the record; `passed` then
        // holds all its lines.
        if (passed == before) {
            QByteArrayView bytes;
            const qsizetype got = lines.nextLines(kSlots, bytes);
            if (got == kSlots) {
                decodeRecord(bytes, kSlots, lookup.record);
                lookup.found = true;
                return lookup;
            }
            // The lines of the partial record are added, so that passed % kSlots gives the tail.
            // For example, before 38 and got 10 give 48 lines: 1 record and 10 damaged lines.
            passed += got;
        }
    } else {
        passed = lines.skipToEnd();
    }
    // A read error outranks the shape computed from the lines passed.
    if (!lines.status())
        return Result<JournalLookup>::failure(lines.status().error());
    lookup.shape.records = passed / kSlots;
    lookup.shape.damagedLines = passed % kSlots;
    return lookup;
}

Result<JournalScan> Journal::scan(const JournalVisitor& visit, int decodedSlots) const {
    // A missing journal is an empty scan, not the open failure JournalLines would report.
    if (!fileExists(m_path)) {
        JournalScan empty;
        empty.exists = false;
        return empty;
    }
    JournalLines lines;
    if (Status opened = lines.open(m_path); !opened)
        return Result<JournalScan>::failure(opened.error());
    const JournalScan scan = scanLines(lines, visit, decodedSlots);
    if (!lines.status())
        return Result<JournalScan>::failure(lines.status().error());
    return scan;
}

Result<JournalScan> Journal::scanBytes(const JournalBytesVisitor& visit) const {
    if (!fileExists(m_path)) {
        JournalScan empty;
        empty.exists = false;
        return empty;
    }
    JournalLines lines;
    if (Status opened = lines.open(m_path); !opened)
        return Result<JournalScan>::failure(opened.error());
    JournalScan scan;
    QByteArrayView bytes;
    for (;;) {
        // The view points into the reader's buffer, which the next nextLines call may move, so it
        // is handed to the visitor before reading on.
        const qsizetype got = lines.nextLines(kSlots, bytes);
        // At a clean end got is 0, so damagedLines is 0.
        if (got < kSlots) {
            scan.damagedLines = got;
            break;
        }
        ++scan.records;
        if (visit && !visit(scan.records, bytes)) {
            scan.stopped = true;
            break;
        }
    }
    if (!lines.status())
        return Result<JournalScan>::failure(lines.status().error());
    return scan;
}

Result<JournalScan> Journal::shape() const {
    if (!fileExists(m_path)) {
        JournalScan empty;
        empty.exists = false;
        return empty;
    }
    JournalLines lines;
    if (Status opened = lines.open(m_path); !opened)
        return Result<JournalScan>::failure(opened.error());
    const qsizetype count = lines.skipToEnd();
    if (!lines.status())
        return Result<JournalScan>::failure(lines.status().error());
    JournalScan scan;
    // For example, 80 lines give 2 records and 4 damaged lines.
    scan.records = count / kSlots;
    scan.damagedLines = count % kSlots;
    return scan;
}

} // namespace velmora::data

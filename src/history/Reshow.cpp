/*
 * Shows a journal record again as the order document. reshowOrder() first builds in memory the
 * template as sbl.htm will read once the asterisk lines are appended, and generates the document
 * from it. Only then does it append to sbl.htm and write the document and its shortcut. A failed
 * read or generation therefore returns before any file is written.
 */
#include "history/Reshow.h"

#include "data/DataFiles.h"
#include "data/FileIo.h"
#include "data/Journal.h"
#include "data/Numbers.h"
#include "data/TextFiles.h"
#include "order/OrderDocument.h"
#include "order/OrderRecord.h"

#include <cmath>

namespace velmora::history {

QString chooseAnOrderMessage() {
    return QStringLiteral(u"צריך לבחור את ההזמנה!");
}

QByteArray reshowTemplateTail() {
    // Each line is 37 asterisks and CR LF, 39 bytes, so five lines make 195 bytes.
    const QByteArray line = QByteArray(37, '*') + "\r\n";
    return line.repeated(5);
}

Result<order::DocumentToShow> reshowOrder(const data::DataDir& dir, qsizetype record) {
    using Shown = Result<order::DocumentToShow>;
    const Result<data::JournalRecord> read = data::Journal(dir).read(record);
    if (!read)
        return Shown::failure(read.error());
    const order::OrderRecord order = order::fromJournalRecord(*read);

    // sbl.htm as it will be after the asterisk lines are appended; a missing file is created.
    const QString templatePath = dir.file(data::files::kTemplate);
    QByteArray tail;
    QByteArray templateBytes;
    if (data::fileExists(templatePath)) {
        Result<QByteArray> current = data::readFile(templatePath);
        if (!current)
            return Shown::failure(current.error());
        templateBytes = std::move(current).value();
        // A template whose last byte is neither CR nor LF gets CR LF first, so the first asterisk
        // line begins a field of its own. An empty or missing template gets no extra line end.
        if (!templateBytes.isEmpty() && !templateBytes.endsWith('\r') && !templateBytes.endsWith('\n'))
            tail = "\r\n";
    }
    tail += reshowTemplateTail();
    // The in-memory copy gets exactly the bytes that are appended later, so the document is made
    // from what sbl.htm will hold.
    templateBytes += tail;

    const Result<QByteArray> heading = order::readHeading(dir);
    if (!heading)
        return Shown::failure(heading.error());
    const Result<QByteArray> document =
        order::generateDocument(order, templateBytes, *heading, order::reshowDocumentOptions());
    if (!document)
        return Shown::failure(document.error());

    // The writes run in this order and each returns at its first failure, so later writes are
    // skipped.
    if (const Status appended = data::appendDurable(templatePath, tail); !appended)
        return Shown::failure(appended.error());
    if (const Status written = order::writeDocument(dir, *document); !written)
        return Shown::failure(written.error());
    if (const Status written = order::writeShortcut(dir); !written)
        return Shown::failure(written.error());
    return order::DocumentToShow{order::documentPath(dir), order.slot(order::Slot::OrderNumber)};
}

} // namespace velmora::history

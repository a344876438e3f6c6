#include "data/JournalRepair.h"

#include "data/FileIo.h"
#include "data/Journal.h"
#include "data/JournalLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace velmora::data {
namespace {

// The byte offset where the last `tailLines` lines of the file begin. Lines end as the journal's
// readers end them (CR LF, a lone CR, a lone LF, or the end of the file). The tail is read from
// the end, in a piece that grows until it holds the tail and the line end before it.
Result<qint64> tailStart(const QString& path, qsizetype tailLines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<qint64>::failure(QStringLiteral(u"לא ניתן לקרוא את הקובץ %1: %2")
                                           .arg(QFileInfo(path).fileName(), file.errorString()));
    const qint64 size = file.size();
    for (qint64 piece = 64 * 1024;; piece *= 4) {
        const qint64 from = std::max<qint64>(0, size - piece);
        if (!file.seek(from))
            break;
        const QByteArray bytes = file.read(size - from);
        if (bytes.size() != size - from)
            break;
        std::vector<qsizetype> starts;
        TextLines lines(bytes);
        QByteArrayView line;
        while (lines.next(line))
            starts.push_back(line.data() - bytes.constData());
        // Unless the piece begins the file, its first line may have begun before it.
        const qsizetype whole = static_cast<qsizetype>(starts.size()) - (from > 0 ? 1 : 0);
        if (whole >= tailLines)
            return from + starts.at(starts.size() - static_cast<std::size_t>(tailLines));
        if (from == 0)
            break;
    }
    return Result<qint64>::failure(QStringLiteral(u"לא ניתן לקרוא את סוף הקובץ %1: %2")
                                       .arg(QFileInfo(path).fileName(), file.errorString()));
}

QString keptTailPath(const QString& journalPath, const QDateTime& now) {
    const QFileInfo journal(journalPath);
    const QString stem = journal.completeBaseName() + QStringLiteral("-torn-") +
                         now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = journal.dir().filePath(stem + QStringLiteral(".dat"));
    for (int n = 2; fileExists(path); ++n)
        path = journal.dir().filePath(stem + u'-' + QString::number(n) + QStringLiteral(".dat"));
    return path;
}

} // namespace

Result<std::optional<TornTail>> setAsideTornTail(const QString& journalPath, const QDateTime& now) {
    using Outcome = Result<std::optional<TornTail>>;
    if (!fileExists(journalPath))
        return std::optional<TornTail>();
    const Result<JournalScan> shape = Journal(journalPath).shape();
    if (!shape)
        return Outcome::failure(shape.error());
    if (!shape->damaged())
        return std::optional<TornTail>();

    const Result<qint64> start = tailStart(journalPath, shape->damagedLines);
    if (!start)
        return Outcome::failure(start.error());
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(*start))
        return Outcome::failure(QStringLiteral(u"לא ניתן לקרוא את הקובץ %1: %2")
                                    .arg(QFileInfo(journalPath).fileName(), file.errorString()));
    const QByteArray tail = file.readAll();
    file.close();

    TornTail torn;
    torn.lines = shape->damagedLines;
    torn.records = shape->records;
    torn.keptIn = keptTailPath(journalPath, now);
    if (const Status kept = writeNewFile(torn.keptIn, tail); !kept)
        return Outcome::failure(kept.error());
    if (const Status cut = truncateFile(journalPath, *start); !cut)
        return Outcome::failure(cut.error());
    return std::optional<TornTail>(torn);
}

} // namespace velmora::data

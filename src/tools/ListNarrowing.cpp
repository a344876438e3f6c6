/*
 * Keeps the fields of a list file, read in order by the field reader, that begin with the typed
 * bytes; narrowEntriesInFile converts the typed text to Windows-1255 and loads the file before
 * handing both to narrowEntries.
 */
#include "tools/ListNarrowing.h"

#include "data/Cp1255.h"
#include "data/FieldReader.h"
#include "data/FileIo.h"

namespace velmora::tools {

std::optional<QList<QByteArray>> narrowEntries(QByteArrayView typed, const QByteArray& listFile,
                                               bool stopsAtAsterisks) {
    if (typed.isEmpty())
        return std::nullopt;
    QList<QByteArray> matches;
    data::FieldReader reader(listFile);
    while (!reader.atEnd()) {
        QByteArray entry = reader.next();
        if (stopsAtAsterisks && entry.contains("***"))
            break;
        if (entry.startsWith(typed))
            matches.append(std::move(entry));
    }
    return matches;
}

std::optional<QList<QByteArray>> narrowEntriesInFile(const data::DataDir& dir, const QString& fileName,
                                                     QStringView typed, bool stopsAtAsterisks) {
    if (typed.isEmpty())
        return std::nullopt;
    const QByteArray prefix = data::toCp1255(typed);
    // The result is an empty list rather than nullopt, so the box is emptied instead of keeping
    // its old entries.
    if (data::fromCp1255(prefix) != typed)
        return QList<QByteArray>();
    const Result<QByteArray> bytes = data::readFile(dir.file(fileName));
    // A read failure, not only a missing file, is treated as an empty file.
    return narrowEntries(prefix, bytes ? *bytes : QByteArray(), stopsAtAsterisks);
}

} // namespace velmora::tools

/*
 * Creates a fresh data directory: it writes each seed text the directory lacks, then derives each
 * count file from the list it counts and the order counter from the journal. seedFileBytes takes a
 * seed text from its installed copy or from the copy built into the program, turns its line ends
 * into CR LF and encodes it with toCp1255. seedDataDirectory works in that order, so the count
 * files are derived from lists already on disk. Files already present are never rewritten, and
 * only the names it created are returned.
 */
#include "data/FreshDataDir.h"

#include "data/Cp1255.h"
#include "data/DataFiles.h"
#include "data/FileIo.h"
#include "data/InstalledFiles.h"
#include "data/Journal.h"
#include "data/ListFile.h"
#include "data/Numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora::data {
namespace {

struct CountFor {
    QLatin1StringView count;
    QLatin1StringView list;
};

// Each count file is derived from its list. The lists are seeded first, so a count always matches
// a list present on disk.
constexpr CountFor kCounts[] = {
    {files::kAccountCount, files::kAccounts},
    {files::kProjectCount, files::kProjects},
    {files::kAddressCount, files::kAddresses},
};

} // namespace

QStringList seedFileNames() {
    QStringList names{files::kSettings,  files::kAccounts, files::kProjects,
                      files::kAddresses, files::kHeading,  files::kLocalTemplate};
    // The help pages 1 to 5, named by files::helpPage().
    for (int n = 1; n <= 5; ++n)
        names.append(files::helpPage(n));
    return names;
}

namespace {

// An installed program takes the texts from its installed files (help/ for the help pages,
// seed/ for the others), so that they can be adapted where it is installed; a text missing
// there, or a program run from its build tree, takes the copy built into the program.
QString seedTextSource(const QString& name) {
    const bool helpPage = name.startsWith(QLatin1StringView("help"));
    const QString installed =
        installedFile((helpPage ? QStringLiteral("help/") : QStringLiteral("seed/")) + name);
    return installed.isEmpty() ? QStringLiteral(":/seed/") + name : installed;
}

} // namespace

QByteArray seedFileBytes(const QString& name) {
    // A name outside the seed set yields empty bytes, which seedDataDirectory reports as missing
    // from the program.
    if (!seedFileNames().contains(name))
        return {};
    QFile resource(seedTextSource(name));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(resource.readAll());
    // All line ends become LF first, so a CR LF in the source does not turn into CR CR LF in the
    // next replace. For example, "a\r\nb\n" becomes "a\nb\n" and then "a\r\nb\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return toCp1255(text);
}

Result<QStringList> seedDataDirectory(const DataDir& dir) {
    if (!QDir().mkpath(dir.path()))
        return Result<QStringList>::failure(
            QStringLiteral(u"לא ניתן ליצור את תיקיית הנתונים %1.").arg(QDir::toNativeSeparators(dir.path())));
    QStringList created;
    for (const QString& name : seedFileNames()) {
        // A file already there is kept as it stands, so a rerun creates only what is missing.
        if (fileExists(dir.file(name)))
            continue;
        const QByteArray bytes = seedFileBytes(name);
        if (bytes.isEmpty())
            return Result<QStringList>::failure(QStringLiteral(u"הקובץ %1 חסר בתוכנה.").arg(name));
        if (Status s = writeNewFile(dir.file(name), bytes); !s)
            return Result<QStringList>::failure(s.error());
        created.append(name);
    }
    for (const CountFor& c : kCounts) {
        if (fileExists(dir.file(c.count)))
            continue;
        Result<QList<QByteArray>> entries = readList(dir, c.list);
        if (!entries)
            return Result<QStringList>::failure(entries.error());
        // The count is the number of list entries. For example, a list of three accounts writes
        // numberLine(3).
        if (Status s = writeNewFile(dir.file(c.count), numberLine(static_cast<double>(entries->size()))); !s)
            return Result<QStringList>::failure(s.error());
        created.append(c.count);
    }
    if (!fileExists(dir.file(files::kOrderCounter))) {
        // The counter starts at the number of complete records. A missing journal shapes as 0
        // records, and the lines of a damaged tail are not counted.
        Result<JournalScan> journal = Journal(dir).shape();
        if (!journal)
            return Result<QStringList>::failure(journal.error());
        if (Status s = writeNewFile(dir.file(files::kOrderCounter),
                                    numberLine(static_cast<double>(journal->records)));
            !s)
            return Result<QStringList>::failure(s.error());
        created.append(files::kOrderCounter);
    }
    return created;
}

} // namespace velmora::data

/*
 * Helpers for crash tests: they inspect a data folder after a run and drive one order submission.
 * fileHashes maps every file, taken relative to the folder, to its SHA-1, and settledProblems uses
 * that map together with the journal shape, the counter files and the lists to report each way the
 * folder disagrees with itself; an empty list means it is consistent. journalRecords reports the
 * record count, or -1 when the journal cannot be read. crashTestOrder builds a form that varies
 * with i, and submitCrashTestOrder runs it through OrderSubmitter with stubbed window callbacks
 * and launcher, collecting the messages shown.
 */
#include "CrashCheck.h"

#include "data/CountFile.h"
#include "data/DataDir.h"
#include "data/DataFiles.h"
#include "data/FreshDataDir.h"
#include "data/Journal.h"
#include "data/ListFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>

namespace velmora::test {
namespace {

// Gives an empty array when the file cannot be opened, so such a file hashes like an empty one.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Includes hidden and system files and subfolders; keys are relative paths such as "archive/..."
// and come out sorted because the map is a QMap.
QMap<QString, QByteArray> fileHashes(const QString& folder) {
    QMap<QString, QByteArray> hashes;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        hashes.insert(base.relativeFilePath(path),
                      QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha1).toHex());
    }
    return hashes;
}

// -1 tells an unreadable journal apart from one with zero records.
qsizetype journalRecords(const QString& folder) {
    const Result<data::JournalScan> shape = data::Journal(data::DataDir(folder)).shape();
    return shape ? shape->records : -1;
}

QStringList settledProblems(const QString& folder) {
    QStringList problems;
    const data::DataDir dir(folder);

    // Files a settled folder may hold, together with the seed files; anything else outside
    // archive/ is reported.
    QSet<QString> expected{data::files::kJournal,          data::files::kOrderCounter,
                           data::files::kTemplate,         data::files::kOrderDocument,
                           data::files::kDocumentShortcut, data::files::kAccountCount,
                           data::files::kProjectCount,     data::files::kAddressCount};
    for (const QString& name : data::seedFileNames())
        expected.insert(name);
    const QMap<QString, QByteArray> files = fileHashes(folder);
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!expected.contains(it.key()) && !it.key().startsWith(QStringLiteral("archive/")))
            problems << QStringLiteral("unexpected file %1").arg(it.key());
    }

    // The checks below need the record count, so an unreadable journal ends the list here.
    const Result<data::JournalScan> shape = data::Journal(dir).shape();
    if (!shape)
        return problems << QStringLiteral("journal unreadable: %1").arg(shape.error());
    if (shape->damaged())
        problems << QStringLiteral("journal has %1 lines of a damaged record").arg(shape->damagedLines);
    const QByteArray journal = readAll(dir.file(data::files::kJournal));
    // An empty journal is accepted; a non-empty one must end with CR LF.
    if (!journal.isEmpty() && !journal.endsWith("\r\n"))
        problems << QStringLiteral("journal's last line is not ended");

    const Result<double> counter = data::readCount(dir, data::files::kOrderCounter);
    // The order counter is read as a double and must equal the journal's record count exactly; a
    // read failure is reported with its error.
    if (!counter || *counter != static_cast<double>(shape->records))
        problems << QStringLiteral("vlc.dat holds %1, the journal %2 records")
                        .arg(counter ? QString::number(*counter) : counter.error())
                        .arg(shape->records);

    // Pairs each list file with the file holding its count.
    const struct {
        QLatin1StringView list, count;
    } lists[] = {{data::files::kAccounts, data::files::kAccountCount},
                 {data::files::kProjects, data::files::kProjectCount},
                 {data::files::kAddresses, data::files::kAddressCount}};
    for (const auto& l : lists) {
        const auto entries = data::readList(dir, l.list);
        const Result<double> count = data::readCount(dir, l.count);
        // The count must equal the number of entries; if either read fails, its error text goes
        // into the message.
        if (!entries || !count || *count != static_cast<double>(entries->size()))
            problems << QStringLiteral("%1 holds %2, %3 has %4 entries")
                            .arg(l.count)
                            .arg(count ? QString::number(*count) : count.error())
                            .arg(l.list)
                            .arg(entries ? QString::number(entries->size()) : entries.error());
        // An empty list file is reported too, since it does not end with CR LF.
        if (!readAll(dir.file(l.list)).endsWith("\r\n"))
            problems << QStringLiteral("%1's last line is not ended").arg(l.list);
    }

    // Every record from 1 to the record count needs its archived document.
    for (qsizetype record = 1; record <= shape->records; ++record) {
        if (!files.contains(data::files::sentDocument(record)))
            problems << QStringLiteral("no archived document for record %1").arg(record);
    }
    // Archive paths that compare greater, as strings, than the last record's document are reported
    // as belonging to no record.
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it.key().startsWith(QStringLiteral("archive/")) &&
            it.key() > data::files::sentDocument(shape->records))
            problems << QStringLiteral("archived document %1 of no record").arg(it.key());
    }
    // Equal hashes mean the order document has the same bytes as the last record's archived copy;
    // when both files are missing, value() gives two empty arrays, which compare equal.
    if (shape->records > 0 &&
        files.value(data::files::kOrderDocument) != files.value(data::files::sentDocument(shape->records)))
        problems << QStringLiteral("vl1.html is not the document of the last record");
    return problems;
}

} // namespace velmora::test

#include "FlowsNow.h"
#include "platform/ProgramLauncher.h"

namespace velmora::test {

// Builds the same form for the same i, so a run can be repeated; the project text contains a comma
// and quotes.
order::OrderForm crashTestOrder(int i) {
    order::OrderForm form;
    form.statusLine = QStringLiteral(u"מספר של  דפוס הצפון kod042");
    form.date = QStringLiteral("10/12/2026");
    form.printShop = QStringLiteral(u"דפוס הצפון kod042");
    form.orderer = QStringLiteral(u"דנה לוי");
    // i is padded with zeros to 5 digits, so i = 7 gives "04-8100007".
    form.telephone = QStringLiteral("04-81%1").arg(i, 5, 10, QLatin1Char('0'));
    form.handledFor = QStringLiteral(u"יוסי כהן");
    form.account = QStringLiteral(u"חשבון %1").arg(i);
    form.project = QStringLiteral("Tower %1, \"B\"").arg(i);
    for (int r = 0; r < 5; ++r) {
        const auto row = static_cast<std::size_t>(r);
        form.recipients[row] = QStringLiteral(u"משרד %1-%2").arg(i).arg(r + 1);
        form.fileNames[row] = QStringLiteral("plan%1-%2.plt").arg(i).arg(r + 1);
        form.quantities[row] = QString::number(r + 1);
        form.colourCopies[row] = QStringLiteral("1");
        form.blackWhiteCopies[row] = QStringLiteral("2");
        // Odd rows get one copy type and even rows the other.
        form.copyTypes[row] = r % 2 ? QStringLiteral(u"צבע") : QStringLiteral(u"ש/ל");
    }
    // kind = i % 4 picks the list indexes: 0 selects existing entries everywhere, 1 marks account
    // and project -1, 2 marks the first two recipients -1, and 3 marks all of them -1. For
    // example, i = 6 gives recipient indexes -1, -1, 2, 3, 4.
    const int kind = i % 4;
    const bool learnNames = kind == 1 || kind == 3;
    form.indexes.account = learnNames ? -1 : 0;
    form.indexes.project = learnNames ? -1 : 0;
    for (int r = 0; r < 5; ++r)
        form.indexes.recipients[static_cast<std::size_t>(r)] = (kind == 2 && r < 2) || kind == 3 ? -1 : r;
    return form;
}

order::SubmissionOutcome submitCrashTestOrder(const QString& dataDir, const QString& server, int i,
                                              QStringList& messages) {
    const order::OrderForm form = crashTestOrder(i);
    // The same server address is passed for both servers.
    TestServers servers(server, server);
    order::SubmissionSetup setup;
    setup.dataDir = data::DataDir(dataDir);
    // Both launcher callbacks report success without starting anything.
    setup.launcher = platform::ProgramLauncher([](const QString&, const QStringList&) { return true; },
                                               [](const QString&, const QString&) { return true; });
    order::SubmissionWindow window;
    // The callbacks capture form and messages by reference; both outlive the submission, because
    // the function returns only after runToEnd.
    window.readForm = [&] {
        return form;
    };
    window.printShopText = [&] {
        return form.printShop;
    };
    window.listIndexes = [&] {
        return form.indexes;
    };
    window.setSubmitEnabled = [](bool) {
    };
    window.showMessage = [&](const QString& text) {
        messages.append(text);
    };
    order::OrderSubmitter submitter(setup, window, servers.client);
    // runToEnd receives the submitter's finished signal and the call that starts the submission,
    // and its outcome is returned.
    return runToEnd(submitter, &order::OrderSubmitter::finished, [&] { return submitter.submit(); });
}

} // namespace velmora::test

// velmora-journal: reads the order journal vlt.dat from the command line.
//
//   velmora-journal export [--format csv|json] JOURNAL
//   velmora-journal search --shop|--project|--account TEXT JOURNAL
//   velmora-journal show N JOURNAL
//   velmora-journal archive-check JOURNAL
//   velmora-journal --help | --version
//
// export writes every order as UTF-8 CSV or JSON; search prints the rows that the search window
// of the program puts into its table of previous orders (the same search code); show prints the
// 38 decoded slots of record N, as the table's "Show, print and save" reads them; archive-check
// compares the journal with the documents kept as sent in the folder archive beside it.
//
// Exit status: 0 done; 1 the journal cannot be read, the record does not exist, the output
// cannot be written or the archive check found something; 2 bad arguments; 3 the journal's last
// record is damaged (the complete records before it are written, searched, shown or checked all
// the same).

#include "app/JournalExport.h"

#include "data/Cp1255.h"
#include "data/DataFiles.h"
#include "data/Journal.h"
#include "data/Numbers.h"
#include "history/JournalSearch.h"
#include "order/OrderArchive.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Exit statuses of the tool. kDamaged is returned only after the complete records have been
// output. In archive-check, any finding returns kFailed ahead of kDamaged.
enum ExitCode { kOk = 0, kFailed = 1, kUsage = 2, kDamaged = 3 };

// Goes to standard output for --help, and to standard error after a usage error (see usageError).
const char* const kUsageText =
    "usage: velmora-journal export [--format csv|json] JOURNAL\n"
    "       velmora-journal search --shop|--project|--account TEXT JOURNAL\n"
    "       velmora-journal show N JOURNAL\n"
    "       velmora-journal archive-check JOURNAL\n"
    "       velmora-journal --help | --version\n"
    "\n"
    "export writes every order of the order journal (vlt.dat) to standard output as UTF-8:\n"
    "  --format csv    a header row, then one row per order (default)\n"
    "  --format json   an array of {\"record\": n, \"slots\": [38 strings]}\n"
    "search prints the orders that the search window for that print shop, project or account\n"
    "  finds, one per line in journal order: the table's seven cells (a blank, order number,\n"
    "  date, print shop, project, account, record number), TAB-separated, UTF-8.\n"
    "show prints record N (counted from 1): 38 lines, slot number, TAB, the slot's text.\n"
    "archive-check compares the journal with the documents kept as sent in the folder\n"
    "  archive beside it (archive/NNNNNN.html, NNNNNN the record number) and prints two\n"
    "  lists, each after a heading line with its length: the records without an archived\n"
    "  document (runs of numbers as FIRST-LAST), then the archived documents without a record\n"
    "  (their paths relative to the journal's folder). Exit status 0 when both lists are\n"
    "  empty, 1 when either is not.\n"
    "\n"
    "-h, --help shows this text, -v, --version the tool's version.\n"
    "\n"
    "Exit status: 0 done, 1 journal unreadable, no such record, output failed or the\n"
    "archive check found something, 2 bad arguments, 3 the last record of the journal is\n"
    "damaged (the complete records are written, searched, shown or checked all the same).\n";

// The message is written as UTF-8 bytes with fwrite, prefixed with the tool's name and ended with
// a newline. It is not converted through the local 8-bit encoding.
void printError(const QString& message) {
    const QByteArray text = QStringLiteral("velmora-journal: %1\n").arg(message).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
}

// Prints the error, a blank line and the whole usage text, then returns kUsage. Callers can
// therefore write "return usageError(...)" to end with status 2.
int usageError(const QString& message) {
    printError(message);
    std::fputs("\n", stderr);
    std::fputs(kUsageText, stderr);
    return kUsage;
}

// Writes the bytes to standard output; false when that fails.
bool writeOut(const QByteArray& bytes) {
    // A short write counts as a failure. An empty array writes zero bytes, which compares equal to
    // its size, so it counts as success.
    return std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) ==
           static_cast<std::size_t>(bytes.size());
}

// Journal text is CP1255 bytes. Every slot is converted to UTF-8 as it is appended, so everything
// on standard output is UTF-8.
void appendUtf8(QByteArray& out, const QByteArray& cp1255) {
    velmora::data::appendCp1255AsUtf8(out, cp1255);
}

// For example, with path vlt.dat, 5 lines, 120 records and "searched", this prints "vlt.dat: the
// last record is damaged: it has 5 of 38 lines after record 120; the 120 complete records were
// searched". It then returns kDamaged (3).
int damagedTail(const QString& path, qsizetype lines, qsizetype records, const char* what) {
    printError(QStringLiteral("%1: the last record is damaged: it has %2 of 38 lines after record %3; "
                              "the %3 complete records were %4")
                   .arg(path)
                   .arg(lines)
                   .arg(records)
                   .arg(QLatin1StringView(what)));
    return kDamaged;
}

// The search text is converted to CP1255 before the search, because the journal is compared in its
// own encoding. Each output row starts with a blank cell and a TAB, which gives the seven cells of
// the table described in the usage text.
int runSearch(velmora::history::SearchKey key, const QString& text, const QString& path) {
    const auto found = velmora::history::searchJournal(path, key, velmora::data::toCp1255(text));
    if (!found) {
        printError(QStringLiteral("%1: %2").arg(path, found.error()));
        return kFailed;
    }
    QByteArray out;
    for (const velmora::history::FoundOrder& order : found->orders) {
        out += " \t";
        appendUtf8(out, order.number);
        out += '\t';
        appendUtf8(out, order.date);
        out += '\t';
        appendUtf8(out, order.printShop);
        out += '\t';
        appendUtf8(out, order.project);
        out += '\t';
        appendUtf8(out, order.account);
        out += '\t';
        out += velmora::data::numberText(static_cast<double>(order.record));
        out += '\n';
        // Once the buffer passes 1 MiB (1 << 20 bytes), it is written out and emptied. Memory
        // therefore stays bounded however many orders match.
        if (out.size() > (1 << 20)) {
            if (!writeOut(out))
                return kFailed;
            out.clear();
        }
    }
    // fflush is checked so that write errors held in stdio's buffer are reported here rather than
    // lost at exit.
    if (!writeOut(out) || std::fflush(stdout) != 0) {
        printError(QStringLiteral("cannot write the output"));
        return kFailed;
    }
    // The damaged tail is reported only after all complete rows have been written. The caller gets
    // the rows as well as status 3.
    if (found->damagedLines > 0)
        return damagedTail(path, found->damagedLines, found->recordsSeen, "searched");
    return kOk;
}

int runShow(const QString& number, const QString& path) {
    // The number is read without an ok flag. main has already rejected anything that is not a
    // whole number of 1 or more.
    const qlonglong record = number.toLongLong(); // checked by the caller
    // One pass over the journal, up to the record.
    const auto lookup = velmora::data::Journal(path).find(record);
    if (!lookup) {
        printError(QStringLiteral("%1: %2").arg(path, lookup.error()));
        return kFailed;
    }
    // Take a journal of 120 complete records and a damaged tail. Asking for record 121 names the
    // damaged record and gives status 3. Asking for 122 prints "there is no record 122; the
    // journal holds 120 records" and gives status 1.
    if (!lookup->found) {
        const velmora::data::JournalScan& shape = lookup->shape;
        if (shape.damaged() && record == shape.records + 1)
            return damagedTail(path, shape.damagedLines, shape.records, "kept");
        printError(QStringLiteral("%1: there is no record %2; the journal holds %3 records")
                       .arg(path)
                       .arg(record)
                       .arg(shape.records));
        return kFailed;
    }
    const velmora::data::JournalRecord& read = lookup->record;
    QByteArray out;
    // Slots are numbered from 1, one line each, with the slot number, a TAB and the slot's text.
    for (int slot = 1; slot <= velmora::data::JournalRecord::kSlots; ++slot) {
        out += QByteArray::number(slot) + '\t';
        appendUtf8(out, read.slot(slot));
        out += '\n';
    }
    if (!writeOut(out) || std::fflush(stdout) != 0) {
        printError(QStringLiteral("cannot write the output"));
        return kFailed;
    }
    return kOk;
}

// The record numbers, ascending, one line each; a run of consecutive numbers as one line
// FIRST-LAST (the orders submitted before the archive existed are one run).
QByteArray recordRuns(const QList<qsizetype>& records) {
    // Empty input gives empty output. For example, [3, 4, 5, 9] gives "3-5\n9\n".
    QByteArray out;
    for (qsizetype i = 0; i < records.size();) {
        qsizetype last = i;
        // The loop extends the run while each next number is exactly one more than the last. It
        // relies on the list being ascending.
        while (last + 1 < records.size() && records.at(last + 1) == records.at(last) + 1)
            ++last;
        out += QByteArray::number(records.at(i));
        if (last > i)
            out += '-' + QByteArray::number(records.at(last));
        out += '\n';
        // Scanning resumes after the run, so every number is output exactly once.
        i = last + 1;
    }
    return out;
}

int runArchiveCheck(const QString& path) {
    // The archive folder is resolved next to the journal's absolute folder, not against the
    // current directory.
    const QString folder = QFileInfo(path).absoluteDir().filePath(velmora::data::files::kArchiveFolder);
    const auto check = velmora::order::checkArchive(path, folder);
    if (!check) {
        printError(QStringLiteral("%1: %2").arg(path, check.error()));
        return kFailed;
    }
    // Each list is preceded by a heading line that gives its length, so a reader can tell an empty
    // list from a missing one.
    QByteArray out =
        "records without an archived document: " + QByteArray::number(check->recordsWithoutDocument.size()) +
        '\n';
    out += recordRuns(check->recordsWithoutDocument);
    out +=
        "archived documents without a record: " + QByteArray::number(check->documentsWithoutRecord.size()) +
        '\n';
    for (const QString& name : check->documentsWithoutRecord)
        out += QString(velmora::data::files::kArchiveFolder + u'/' + name).toUtf8() + '\n';
    if (!writeOut(out) || std::fflush(stdout) != 0) {
        printError(QStringLiteral("cannot write the output"));
        return kFailed;
    }
    // Findings decide the status before a damaged tail does. A journal with both exits with 1, not
    // 3.
    if (!check->recordsWithoutDocument.isEmpty() || !check->documentsWithoutRecord.isEmpty())
        return kFailed;
    if (check->damagedLines > 0)
        return damagedTail(path, check->damagedLines, check->records, "checked");
    return kOk;
}

} // namespace

// Arguments are checked in a fixed order. Bad usage gives status 2 before any file is touched, and
// a missing or directory journal gives status 1 before any command runs.
int main(int argc, char** argv) {
#if defined(_WIN32)
    // The output is bytes: CSV rows end with CR LF as written, and no LF gains a CR.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QCommandLineParser parser;
    // The default "csv" makes value() return csv when --format is absent. isSet() still stays
    // false, so the export-only check below is not triggered by the default.
    const QCommandLineOption formatOption(QStringLiteral("format"), QString(), QStringLiteral("csv|json"),
                                          QStringLiteral("csv"));
    const QCommandLineOption shopOption(QStringLiteral("shop"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption projectOption(QStringLiteral("project"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption accountOption(QStringLiteral("account"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(formatOption);
    parser.addOption(shopOption);
    parser.addOption(projectOption);
    parser.addOption(accountOption);
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    // --help and --version answer wherever they stand, whatever else the line holds.
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(helpOption)) {
        std::fputs(kUsageText, stdout);
        return kOk;
    }
    if (parser.isSet(versionOption)) {
        std::fputs("velmora-journal " VELMORA_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? kOk : kFailed;
    }
    if (!parsed)
        return usageError(parser.errorText());

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(QStringLiteral("missing command"));
    const QString command = positional.first();
    // show takes N before the journal, so its journal is positional 2. The other commands have the
    // journal at 1, and positional 0 is always the command.
    const int journalAt = command == QLatin1StringView("show") ? 2 : 1;
    if (command != QLatin1StringView("export") && command != QLatin1StringView("search") &&
        command != QLatin1StringView("show") && command != QLatin1StringView("archive-check"))
        return usageError(QStringLiteral("unknown command \"%1\"").arg(command));
    // Take "show vlt.dat": positional has two entries, so this check passes. The journal check
    // below then fails and reports "missing JOURNAL file".
    if (command == QLatin1StringView("show") && positional.size() < 2)
        return usageError(QStringLiteral("missing record number"));
    if (positional.size() <= journalAt)
        return usageError(QStringLiteral("missing JOURNAL file"));
    // Exactly one argument may follow the journal position. The first surplus one is named in the
    // error.
    if (positional.size() > journalAt + 1)
        return usageError(QStringLiteral("unexpected argument \"%1\"").arg(positional.at(journalAt + 1)));
    const bool searching = command == QLatin1StringView("search");
    // --shop, --project and --account are refused with any command other than search.
    for (const QCommandLineOption* option : {&shopOption, &projectOption, &accountOption}) {
        if (!searching && parser.isSet(*option))
            return usageError(
                QStringLiteral("--%1 belongs to the search command").arg(option->names().first()));
    }
    if (command != QLatin1StringView("export") && parser.isSet(formatOption))
        return usageError(QStringLiteral("--format belongs to the export command"));

    velmora::app::ExportFormat format = velmora::app::ExportFormat::Csv;
    const QString formatName = parser.value(formatOption);
    // Commands other than export always get Csv, whatever --format holds. The value is then
    // unused.
    if (formatName == QLatin1StringView("csv") || command != QLatin1StringView("export"))
        format = velmora::app::ExportFormat::Csv;
    else if (formatName == QLatin1StringView("json"))
        format = velmora::app::ExportFormat::Json;
    else
        return usageError(QStringLiteral("unknown format \"%1\" (csv or json)").arg(formatName));

    if (searching) {
        // Each set option counts as one, so the sum is 1 only when exactly one key was given.
        const int keys = int(parser.isSet(shopOption)) + int(parser.isSet(projectOption)) +
                         int(parser.isSet(accountOption));
        if (keys != 1)
            return usageError(QStringLiteral("search takes exactly one of --shop, --project and --account"));
        // The print-shop window refuses a selection that names no shop in the same way.
        if (parser.isSet(shopOption) &&
            !velmora::history::namesPrintShop(velmora::data::toCp1255(parser.value(shopOption))))
            return usageError(QStringLiteral("--shop needs a print-shop entry with \"kod\" and its code"));
    }
    if (command == QLatin1StringView("show")) {
        bool whole = false;
        // Text such as "3x" leaves whole false. Values like "0" or "-2" are refused by the check
        // against 1.
        const qlonglong record = positional.at(1).toLongLong(&whole);
        if (!whole || record < 1)
            return usageError(
                QStringLiteral("record number \"%1\" is not a whole number from 1 up").arg(positional.at(1)));
    }

    const QString path = positional.at(journalAt);
    // These are checked here so that a wrong path gives status 1 with a plain message, not an
    // error from deeper reading code.
    const QFileInfo info(path);
    if (!info.exists()) {
        printError(QStringLiteral("%1: no such file").arg(path));
        return kFailed;
    }
    if (info.isDir()) {
        printError(QStringLiteral("%1: is a directory").arg(path));
        return kFailed;
    }

    // Only one key option can be set at this point, so the first one found decides the search key.
    if (searching) {
        if (parser.isSet(shopOption))
            return runSearch(velmora::history::SearchKey::PrintShop, parser.value(shopOption), path);
        if (parser.isSet(projectOption))
            return runSearch(velmora::history::SearchKey::Project, parser.value(projectOption), path);
        return runSearch(velmora::history::SearchKey::Account, parser.value(accountOption), path);
    }
    if (command == QLatin1StringView("show"))
        return runShow(positional.at(1), path);
    if (command == QLatin1StringView("archive-check"))
        return runArchiveCheck(path);

    // The export writes straight to standard output as it reads. The result returns the scan of
    // the journal's shape, or an error.
    const auto scan = velmora::app::exportJournal(velmora::data::Journal(path), format, stdout);
    if (!scan) {
        printError(QStringLiteral("%1: %2").arg(path, scan.error()));
        return kFailed;
    }
    // The complete records have already been written. A damaged tail turns the status into 3
    // without taking back any output.
    if (scan->damaged()) {
        printError(QStringLiteral("%1: the last record is damaged: it has %2 of 38 lines after record %3; "
                                  "the %3 complete records were written")
                       .arg(path)
                       .arg(scan->damagedLines)
                       .arg(scan->records));
        return kDamaged;
    }
    return kOk;
}

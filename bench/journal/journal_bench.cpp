// Journal benchmark: writes a journal of realistic orders (one of them, half-way, with a project
// of its own), then times, on that same file,
//   - wc -l, as the floor of reading the file once;
//   - Journal::read() of the last order (all the lines before it passed over, its 38 decoded);
//   - the in-process record scan (the first 5 slots decoded as the searches do, and all 38);
//   - the journal tool as whole processes, start-up included, output to /dev/null:
//     velmora-journal show N of the last order, search --project finding the one order, and
//     export --format csv / json;
// and prints the best and median of several runs and their ratios to wc -l, and the peak
// resident memory of each tool process.
//
// --memory-orders N then writes a second journal of N orders (a million orders is about 1 GB),
// scans it with 5 slots decoded in this process and prints the process's peak resident memory
// before and after the scan: the readers keep one block of the file in memory, not the file;
// and the peak memory of velmora-journal export of that journal, beside the export of the first.
//
//   journal_bench --tool PATH/velmora-journal [--orders N] [--runs R] [--journal FILE]
//                 [--memory-orders N]

#include "BenchSupport.h"
#include "SampleJournal.h"

#include "data/Journal.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using velmora::bench::measure;
using velmora::bench::peakResidentMb;
using velmora::bench::runToNull;
using velmora::bench::runToNullPeakMb;
using velmora::bench::Timing;
using velmora::data::Journal;
using velmora::data::JournalRecord;

namespace {

qint64 fileSize(const QString& path) {
    return QFile(path).size();
}

// The project of the one order that the search finds.
const QString kUniqueProject = QStringLiteral(u"פרויקט אחד בלבד");

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString tool;
    QString journalPath;
    int orders = 200000; // about 220 MB
    int runs = 5;
    int memoryOrders = 0;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1StringView("--tool"))
            tool = args[i + 1];
        else if (args[i] == QLatin1StringView("--orders"))
            orders = args[i + 1].toInt();
        else if (args[i] == QLatin1StringView("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1StringView("--journal"))
            journalPath = args[i + 1];
        else if (args[i] == QLatin1StringView("--memory-orders"))
            memoryOrders = args[i + 1].toInt();
    }
    if (tool.isEmpty() || orders < 1 || runs < 1 || memoryOrders < 0) {
        std::fputs(
            "usage: journal_bench --tool PATH/velmora-journal [--orders N] [--runs R] [--journal FILE]\n"
            "                     [--memory-orders N]\n",
            stderr);
        return 2;
    }

    QTemporaryDir tmp;
    if (journalPath.isEmpty())
        journalPath = tmp.path() + QStringLiteral("/vlt.dat");
    const auto generate = [](const QString& path, int count) {
        QElapsedTimer timer;
        timer.start();
        const auto oneUnique = [count](int n, JournalRecord& r) {
            if (n == count / 2 + 1)
                r.slot(4) = velmora::data::toCp1255(kUniqueProject);
        };
        if (velmora::bench::writeSampleJournal(path, count, oneUnique) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        std::printf("journal: %d orders, %lld lines, %.1f MB, generated in %.0f ms\n", count,
                    static_cast<long long>(count) * JournalRecord::kSlots,
                    static_cast<double>(fileSize(path)) / 1e6, static_cast<double>(timer.elapsed()));
    };
    generate(journalPath, orders);

    const auto wcOf = [](const QString& path) {
        return [path] {
            return runToNull(QStringLiteral("wc"), {QStringLiteral("-l"), path});
        };
    };
    const auto scanOf = [](const QString& path, int count, int slotsDecoded) {
        return [path, count, slotsDecoded] {
            qsizetype bytes = 0;
            const auto result = Journal(path).scan(
                [&](qsizetype, const JournalRecord& r) {
                    bytes += r.texts[0].size();
                    return true;
                },
                slotsDecoded);
            return result.ok() && result->records == count && bytes > 0;
        };
    };
    const QByteArray lastOrderNumber = " " + QByteArray::number(1000 + orders);

    const Timing wc = measure(runs, wcOf(journalPath));
    const Timing readLast = measure(runs, [&] {
        const auto record = Journal(journalPath).read(orders);
        return record.ok() && record->slot(1) == lastOrderNumber;
    });
    const Timing scanFive = measure(runs, scanOf(journalPath, orders, 5));
    const Timing scanAll = measure(runs, scanOf(journalPath, orders, JournalRecord::kSlots));
    // The tool as whole processes; each keeps its peak memory of the last run.
    const auto toolRun = [&](const QStringList& arguments, double& peakMb) {
        return [&, arguments] {
            peakMb = runToNullPeakMb(tool, arguments);
            return peakMb >= 0;
        };
    };
    double showMb = 0;
    double searchMb = 0;
    double csvMb = 0;
    double jsonMb = 0;
    const QStringList showLast = {QStringLiteral("show"), QString::number(orders), journalPath};
    const QStringList searchOne = {QStringLiteral("search"), QStringLiteral("--project"), kUniqueProject,
                                   journalPath};
    const QStringList exportCsv = {QStringLiteral("export"), journalPath};
    const QStringList exportJson = {QStringLiteral("export"), QStringLiteral("--format"),
                                    QStringLiteral("json"), journalPath};
    const Timing show = measure(runs, toolRun(showLast, showMb));
    const Timing search = measure(runs, toolRun(searchOne, searchMb));
    const Timing csv = measure(runs, toolRun(exportCsv, csvMb));
    const Timing json = measure(runs, toolRun(exportJson, jsonMb));

    std::printf("\n%-44s %9s %9s %8s %8s %8s\n", "measurement", "best ms", "median ms", "best/wc", "med/wc",
                "peak MB");
    const auto row = [&](const QByteArray& name, const Timing& t, double peakMb = -1) {
        std::printf("%-44s %9.1f %9.1f %8.2f %8.2f", name.constData(), t.best, t.median, t.best / wc.best,
                    t.median / wc.median);
        if (peakMb >= 0)
            std::printf(" %8.1f", peakMb);
        std::printf("\n");
    };
    row("wc -l", wc);
    row("read(" + QByteArray::number(orders) + "), " + QByteArray::number((orders - 1) * 38LL) +
            " lines skipped",
        readLast);
    row("scan, 5 slots decoded (searches)", scanFive);
    row("scan, 38 slots decoded", scanAll);
    row("velmora-journal show " + QByteArray::number(orders) + " (the last order)", show, showMb);
    row("velmora-journal search --project (1 found)", search, searchMb);
    row("velmora-journal export csv", csv, csvMb);
    row("velmora-journal export json", json, jsonMb);

    if (memoryOrders > 0) {
        QTemporaryDir bigDir;
        const QString bigPath = bigDir.filePath(QStringLiteral("vlt.dat"));
        std::printf("\nmemory: ");
        generate(bigPath, memoryOrders);
        const double before = peakResidentMb();
        const Timing bigWc = measure(1, wcOf(bigPath));
        const Timing bigScan = measure(1, scanOf(bigPath, memoryOrders, 5));
        const double after = peakResidentMb();
        std::printf("%-40s %9.1f ms (wc -l %.1f ms, ratio %.2f)\n", "scan, 5 slots decoded", bigScan.best,
                    bigWc.best, bigScan.best / bigWc.best);
        std::printf("%-40s %9.1f MB\n", "peak resident memory before the scan", before);
        std::printf("%-40s %9.1f MB\n", "peak resident memory after the scan", after);
        const double bigCsvMb = runToNullPeakMb(tool, {QStringLiteral("export"), bigPath});
        std::printf("%-40s %9.1f MB (%d orders: %.1f MB)\n", "velmora-journal export csv, peak memory",
                    bigCsvMb, orders, csvMb);
    }
    return 0;
}

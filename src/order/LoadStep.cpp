/*
 * Reads what the order pad shows when it is created. Each file goes through checkedFields(), which
 * notes one sentence for a missing, empty or short file but still returns every field it read.
 * loadOrderPad() therefore fills every list it can and collects all the problems. loadShops() runs
 * the same check and turns any problem into an error.
 */
#include "order/LoadStep.h"

#include "data/DataFiles.h"
#include "data/ListFile.h"
#include "data/TextFiles.h"

namespace velmora::order {
namespace {

// The list's fields, noting a problem when the file is missing or has fewer than `need` of them
// (the order pad selects that many entries).
QList<QByteArray> checkedFields(Result<QList<QByteArray>> fields, const QString& file, int need,
                                QStringList& problems) {
    // A read failure gives an empty list and keeps the reader's error text as it stands.
    if (!fields) {
        problems.append(fields.error());
        return {};
    }
    const qsizetype have = fields->size();
    // An empty file gets its own sentence rather than the count: lis.dat with one field against a
    // need of 2 gets the count sentence naming 1 and 2.
    if (have == 0)
        problems.append(QStringLiteral(u"הקובץ %1 ריק.").arg(file));
    else if (have < need)
        problems.append(
            QStringLiteral(u"בקובץ %1 יש רק %2 שדות, וצריך לפחות %3.").arg(file).arg(have).arg(need));
    return std::move(fields).value();
}

QList<QByteArray> readListChecked(const data::DataDir& dir, const QString& file, int need,
                                  QStringList& problems) {
    return checkedFields(data::readList(dir, file), file, need, problems);
}

} // namespace

QString orderDate(const QDate& day) {
    // In Qt's format "MM" is the month and "mm" would be minutes.
    return day.toString(QStringLiteral("dd-MM-yy"));
}

OrderPadLoad loadOrderPad(const data::DataDir& dir, const QDate& today) {
    using namespace data::files;
    OrderPadLoad load;
    // const.dat is read as plain fields, not as a list. mid(0, 3) drops any field after the third,
    // and a file holding two fields yields two.
    load.settings =
        checkedFields(data::readFields(dir.file(kSettings)), kSettings, 3, load.problems).mid(0, 3);
    load.shops = readListChecked(dir, kShops, 1, load.problems);
    load.accounts = readListChecked(dir, kAccounts, 1, load.problems);
    load.projects = readListChecked(dir, kProjects, 1, load.problems);
    load.addresses = readListChecked(dir, kAddresses, 2, load.problems);
    load.date = orderDate(today);
    return load;
}

Result<QList<QByteArray>> loadShops(const data::DataDir& dir) {
    QStringList problems;
    QList<QByteArray> shops = readListChecked(dir, data::files::kShops, 1, problems);
    // Only one file is read here, so the joined error holds at most one sentence.
    if (!problems.isEmpty())
        return Result<QList<QByteArray>>::failure(problems.join(u'\n'));
    return shops;
}

} // namespace velmora::order

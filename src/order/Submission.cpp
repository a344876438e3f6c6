/*
 * Turns the order form into an order record and back, checks a form before it is submitted, and
 * prepares the cleaned record, settings and list entries that a submission writes.
 * forEachSlotField() is the single slot-to-field map that both buildRecord() and
 * previousOrderForm() walk, so a field added there is carried in both directions. Text enters the
 * record as CP1255 bytes and leaves it as QString. learnedEntries() takes its text from a cleaned
 * record, so the list entries hold the same bytes as the order.
 */
#include "order/Submission.h"

#include "data/Cp1255.h"
#include "data/DataFiles.h"
#include "data/Numbers.h"

namespace velmora::order {
namespace {

// Calls visit(slot, field) for every field of the form that fills a slot of the order record,
// slots 1 to 38 (the status line stands in slot 1 until the order number replaces it). The one
// place that knows which field belongs to which slot, for both directions.
template <typename Form, typename Visit> void forEachSlotField(Form& form, Visit visit) {
    visit(Slot::OrderNumber, form.statusLine);
    visit(Slot::Date, form.date);
    visit(Slot::Account, form.account);
    visit(Slot::Project, form.project);
    visit(Slot::PrintShop, form.printShop);
    visit(Slot::Orderer, form.orderer);
    visit(Slot::Telephone, form.telephone);
    visit(Slot::HandledFor, form.handledFor);
    // Five rows of six slots each; r is the row as the size_t that the arrays are indexed with.
    for (int row = 0; row < 5; ++row) {
        const auto r = static_cast<std::size_t>(row);
        visit(Slot::recipient(row), form.recipients[r]);
        visit(Slot::fileName(row), form.fileNames[r]);
        visit(Slot::quantity(row), form.quantities[r]);
        visit(Slot::colourCopies(row), form.colourCopies[r]);
        visit(Slot::blackWhiteCopies(row), form.blackWhiteCopies[r]);
        visit(Slot::copyType(row), form.copyTypes[r]);
    }
}

} // namespace

// The checks run in a fixed order and only the first failure is returned, so a form missing both
// its file name and its account reports NoFileName. Only the first row's file name is required.
OrderCheck checkOrder(const OrderForm& form) {
    // A status line set by choosing a shop begins with "מ"; the reminder begins with "א".
    if (form.statusLine.startsWith(QChar(0x05D0)))
        return OrderCheck::NoPrintShop;
    if (form.fileNames[0].isEmpty())
        return OrderCheck::NoFileName;
    if (form.account.isEmpty())
        return OrderCheck::NoAccount;
    if (form.project.isEmpty())
        return OrderCheck::NoProject;
    return OrderCheck::Passed;
}

QString checkMessage(OrderCheck check) {
    switch (check) {
    case OrderCheck::Passed:
        return {};
    case OrderCheck::NoPrintShop:
        return QStringLiteral(u"לא נקבא מכונ העתקות!");
    case OrderCheck::NoFileName:
        return QStringLiteral(u"לא רשום שם הקובץ!");
    case OrderCheck::NoAccount:
        return QStringLiteral(u"לא רשום שם מתחייב!");
    case OrderCheck::NoProject:
        return QStringLiteral(u"לא רשום שם הפרויקט!");
    }
    // Reached only for a value outside the enum's cases, which gets the same empty text as Passed.
    return {};
}

// Every slot gets its field converted to CP1255; slot 1 holds the status line until
// setOrderNumber() overwrites it.
OrderRecord buildRecord(const OrderForm& form) {
    OrderRecord record;
    forEachSlotField(
        form, [&record](int slot, const QString& value) { record.setSlot(slot, data::toCp1255(value)); });
    return record;
}

OrderForm previousOrderForm(const OrderRecord& record) {
    OrderForm form;
    forEachSlotField(form, [&record](int slot, QString& value) {
        // The order number slot is skipped, so statusLine keeps its default instead of taking the
        // number.
        if (slot != Slot::OrderNumber)
            value = data::fromCp1255(record.slot(slot));
    });
    // An index of -1 marks each field as not picked from a list, so learnedEntries() would offer
    // every non-empty account, project and recipient for learning.
    form.indexes = ListIndexes{-1, -1, {-1, -1, -1, -1, -1}};
    return form;
}

// Works byte by byte: each comma becomes a semicolon and each double quote becomes two single
// quotes, so a,"b" becomes a;''b''. Quotes make the output longer than the reserved size.
QByteArray cleanText(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ',')
            out.append(';');
        else if (c == '"')
            out.append("''");
        else
            out.append(c);
    }
    return out;
}

OrderRecord cleanRecord(const OrderRecord& record) {
    OrderRecord cleaned;
    // Only slots kFirstOrderSlot to kLastOrderSlot are copied into the new record; any other slot
    // of record is dropped.
    for (int n = OrderRecord::kFirstOrderSlot; n <= OrderRecord::kLastOrderSlot; ++n)
        cleaned.setSlot(n, cleanText(record.slot(n)));
    return cleaned;
}

void setOrderNumber(OrderRecord& record, double number) {
    record.setSlot(Slot::OrderNumber, data::numberText(number));
}

data::OrdererSettings settingsValues(const OrderForm& form) {
    return {data::toCp1255(form.orderer), data::toCp1255(form.telephone), data::toCp1255(form.handledFor)};
}

QList<LearnedEntry> learnedEntries(const OrderRecord& cleaned, const ListIndexes& indexes) {
    QList<LearnedEntry> entries;
    // An entry is learned only when its index is -1 and its slot holds text; an item chosen from a
    // list (index other than -1) adds nothing.
    auto learn = [&](int index, QLatin1StringView listFile, QLatin1StringView countFile, int slot) {
        // A list left empty (a recipient row the user cleared) has nothing to learn.
        if (index == -1 && !cleaned.slot(slot).isEmpty())
            entries.append({QString(listFile), QString(countFile), slot, cleaned.slot(slot)});
    };
    using namespace data::files;
    learn(indexes.account, kAccounts, kAccountCount, Slot::Account);
    learn(indexes.project, kProjects, kProjectCount, Slot::Project);
    // All five recipient rows learn into the same address list and count file.
    for (int row = 0; row < 5; ++row)
        learn(indexes.recipients[static_cast<std::size_t>(row)], kAddresses, kAddressCount,
              Slot::recipient(row));
    return entries;
}

} // namespace velmora::order

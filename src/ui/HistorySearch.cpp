/*
 * Fills and narrows the selection windows' lists from their files, searches the journal into the
 * previous-orders table, and gets the search template either from the server or by a local copy.
 * Each step reaches the data directory and the shared windows through the WindowRegistry. The
 * shop-template request is the registry's single one, so copySearchTemplate cancels it and
 * refuseWhileShopSearchWaits checks it. Entries travel as CP1255 bytes and become QStrings only as
 * they enter a list.
 */
#include "ui/HistorySearch.h"

#include "data/Cp1255.h"
#include "data/DataFiles.h"
#include "history/JournalSearch.h"
#include "history/SearchTemplate.h"
#include "history/SelectionList.h"
#include "ui/WindowRegistry.h"
#include "ui/components/Dialogs.h"
#include "ui/components/EditCombo.h"
#include "ui/windows/hipus.h"
#include "ui/windows/tavla.h"

namespace velmora::ui {

void loadSelectionList(WindowRegistry& registry, QWidget* window, EditCombo* list, history::SearchKey key) {
    const Result<QList<QByteArray>> entries = history::loadSelectionList(registry.dataDir(), key);
    // A failed load is reported and returns before Clear, so the list keeps whatever it held.
    if (!entries) {
        Dialogs::message(window, entries.error());
        return;
    }
    list->Clear();
    for (const QByteArray& entry : *entries)
        list->AddItem(data::fromCp1255(entry));
    // Only a non-empty list gets entry 0 chosen; setting index 0 on an empty list is avoided.
    if (list->ListCount() > 0)
        list->setListIndex(0);
}

void narrowSelectionList(WindowRegistry& registry, EditCombo* list, history::SearchKey key,
                         const QString& typed) {
    const std::optional<QList<QByteArray>> entries =
        history::filterSelectionList(registry.dataDir(), key, typed);
    // Without a value the list is left exactly as it was, neither cleared nor refilled.
    if (!entries)
        return;
    list->Clear();
    for (const QByteArray& entry : *entries)
        list->AddItem(data::fromCp1255(entry));
}

bool refuseWhileShopSearchWaits(WindowRegistry& registry, QWidget* from) {
    if (!registry.shopTemplate().isWaiting())
        return false;
    Dialogs::message(from, QStringLiteral(u"החיפוש לפי מכון העתקות עדיין ממתין לתבנית ההזמנה מהשרת. "
                                          u"אפשר לנסות שוב כשיסתיים."));
    return true;
}

void findPreviousOrders(WindowRegistry& registry, QWidget* from, history::SearchKey key,
                        const QString& selection) {
    tavla& table = registry.ensure<tavla>();
    table.prepareTable();
    // Rows gather in a local OrderRows and reach the table only after the whole search succeeds,
    // so a journal that fails partway adds none of the rows it had found.
    tavla::OrderRows rows;
    const Result<history::SearchResult> found =
        history::searchJournal(registry.dataDir().file(data::files::kJournal), key, data::toCp1255(selection),
                               [&rows](const history::FoundOrderView& order) { rows.add(order); });
    if (!found) {
        Dialogs::message(from, found.error());
        return;
    }
    table.appendOrders(rows);
}

void requestShopTemplate(WindowRegistry& registry, const QByteArray& selection) {
    history::ShopTemplateRequest& request = registry.shopTemplate();
    request.start(selection);
    // One reaction per request: the table and, after a failure, the message (in the search
    // window while it is open, else in the table). A request dropped for a newer one, or for a
    // search with the local template, takes its reaction with it.
    auto* reaction = new QObject(&request);
    QObject::connect(&request, &history::ShopTemplateRequest::finished, reaction,
                     [&registry, &request, reaction](history::ShopTemplateRequest::Outcome outcome) {
                         // deleteLater, not delete, because this lambda runs as the reaction's own
                         // slot; destroying it at once would remove the receiver mid-call.
                         reaction->deleteLater();
                         // The table is opened and brought forward whatever the outcome, so it
                         // shows after a failure too.
                         tavla& table = registry.open<tavla>();
                         if (outcome != history::ShopTemplateRequest::Outcome::Received) {
                             QWidget* shown = registry.find<hipus>();
                             Dialogs::message(shown ? shown : &table, request.message());
                         }
                     });
    QObject::connect(&request, &history::ShopTemplateRequest::dropped, reaction, &QObject::deleteLater);
}

void copySearchTemplate(WindowRegistry& registry, QWidget* from) {
    // The request is cancelled before the copy, so a server template still under way cannot finish
    // after the local copy.
    registry.shopTemplate().cancel();
    if (const Status copied = history::copyLocalTemplate(registry.dataDir()); !copied)
        Dialogs::message(from, QStringLiteral(u"תבנית ההזמנה המקומית לא הועתקה; אי אפשר יהיה להציג "
                                              u"את ההזמנות שנמצאו:\n") +
                                   copied.error());
}

} // namespace velmora::ui

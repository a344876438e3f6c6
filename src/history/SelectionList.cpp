/*
 * Maps each search key to its list file, then reads or narrows that list. Only the print-shop list
 * stops before its asterisk line; the other lists are read to the end of the file.
 */
#include "history/SelectionList.h"

#include "data/Cp1255.h"
#include "data/DataFiles.h"
#include "data/FileIo.h"
#include "data/ListFile.h"
#include "tools/ListNarrowing.h"

namespace velmora::history {
namespace {

bool stopsAtStars(SearchKey key) {
    return key == SearchKey::PrintShop;
}

} // namespace

QString selectionFile(SearchKey key) {
    switch (key) {
    case SearchKey::PrintShop:
        return data::files::kShops;
    case SearchKey::Project:
        return data::files::kProjects;
    case SearchKey::Account:
        return data::files::kAccounts;
    }
    // None of the three enumerators reaches this line; any other value gives an empty file name.
    return {};
}

Result<QList<QByteArray>> loadSelectionList(const data::DataDir& dir, SearchKey key) {
    // A missing list file gives an empty list, not an error.
    if (!data::fileExists(dir.file(selectionFile(key))))
        return QList<QByteArray>();
    return data::readList(dir, selectionFile(key),
                          stopsAtStars(key) ? data::ListEnd::BeforeStars : data::ListEnd::EndOfFile);
}

std::optional<QList<QByteArray>> filterSelectionList(const data::DataDir& dir, SearchKey key,
                                                     QStringView typed) {
    // Narrowing uses the same stop-at-stars choice as loading, so both see the same entries.
    return tools::narrowEntriesInFile(dir, selectionFile(key), typed, stopsAtStars(key));
}

Status removeShopListScratch(const data::DataDir& dir) {
    return data::removeFile(dir.file(data::files::kShopDialogScratch));
}

} // namespace velmora::history

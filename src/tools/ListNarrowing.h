#pragma once

#include "data/DataDir.h"
#include "data/DataFiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// Typing into a completion box narrows its list to the entries of the list's file that begin
// with the typed text.
namespace velmora::tools {

// The eight completion boxes of the main window and what each narrows. Only the print-shop list
// stops at the first entry holding "***", where the directory's records end.
struct CompletionList {
    const char* box;
    const char* list;
    QLatin1StringView file;
    bool stopsAtAsterisks;
};
inline constexpr std::array<CompletionList, 8> kCompletionLists{{
    {"Text29", "Combo1", data::files::kAccounts, false},
    {"Text30", "Combo2", data::files::kProjects, false},
    {"Text31", "Combo3", data::files::kShops, true},
    {"Text32", "Combo4", data::files::kAddresses, false},
    {"Text33", "Combo5", data::files::kAddresses, false},
    {"Text34", "Combo6", data::files::kAddresses, false},
    {"Text35", "Combo7", data::files::kAddresses, false},
    {"Text36", "Combo8", data::files::kAddresses, false},
}};

// The entries (fields) of the list file that begin with the typed text, exactly and with letter
// case significant, in file order and with duplicates. An empty typed text gives no result: the
// list keeps whatever it holds. With stopsAtAsterisks, reading ends at the first entry holding
// "***" (that entry is not offered).
std::optional<QList<QByteArray>> narrowEntries(QByteArrayView typed, const QByteArray& listFile,
                                               bool stopsAtAsterisks);

// The same over the list file in the data directory, for the text typed into a box; a missing
// file offers no entries. This is the one rule of every list that narrows as the user types (the
// order pad's boxes and the selection windows): a typed character that Windows-1255 cannot hold
// matches nothing (stored, it would read "?" and match a real "?").
std::optional<QList<QByteArray>> narrowEntriesInFile(const data::DataDir& dir, const QString& fileName,
                                                     QStringView typed, bool stopsAtAsterisks);

} // namespace velmora::tools

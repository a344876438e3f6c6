#pragma once

#include "data/DataDir.h"
#include "data/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// "Information on print shops": the directory of print shops that the start step downloaded, one
// shop a row with its name, code, telephone, fax, e-mail and address as the directory holds them.
namespace velmora::tools {

struct ShopInfo {
    QString name;
    QString code;
    QString telephone;
    QString fax;
    QString email;   // empty for a shop without one («EM:&nbsp;»)
    QString address; // and whatever else the record says that is none of the above

    bool operator==(const ShopInfo&) const = default;
};

// One record of the directory, «name - address kod042 details EM:e-mail»:
// - without "kod" the record's parts cannot be told apart: its whole text is the name;
// - the code is the three characters after the first "kod"; the text before it is the name, and
//   when a dash with a blank beside it («דפוס הצפון - שד' הנשיא 12 חיפה») stands in it, what
//   follows the first such dash is the address;
// - the e-mail is everything after the first "EM:" to the end; one holding "&nb" is none;
// - in the details between the code and "EM:", a label says whose the numbers after it are:
//   «טל'», «טלפון», «Tel», «Phone» the telephone, «פקס», «Fax» the fax, «טל/פקס», «Tel/Fax»
//   both (labels in any letter case, with or without an apostrophe, colon or dot, with or
//   without a blank before the number). A number with no label before it (at least seven digits,
//   beginning with 0, +, ( or *) is a telephone. Every other word of the details goes to the
//   address, in its order, so nothing the directory says is lost: a modem's number too
//   («מודם 04-9887701»), which is no number to call.
// Blanks around and between the parts do not count.
ShopInfo parseShopRecord(QStringView record);

// The directory's records as the start step left them in ruf25.dat (the shops' entries, up to one
// that holds "***") and ruf27.dat (their details, from "kod" on): each entry joined with its
// details into the record it was split from. An entry's details are the line of ruf27.dat at the
// same place when that has the entry's code, otherwise the first with the entry's code; an entry
// without details (or without "kod") stays as it is. Empty entries are left out.
QList<QString> directoryRecords(const QByteArray& shops, const std::optional<QByteArray>& details);

struct ShopDirectory {
    QList<ShopInfo> shops;
    // A Hebrew sentence when the shops are there but their details are not; empty otherwise.
    QString note;
};

// The directory of the data directory. No shops to show (ruf25.dat missing, unreadable or
// without an entry) is an error in Hebrew that tells the user how to get the directory.
Result<ShopDirectory> readShopDirectory(const data::DataDir& dir);

} // namespace velmora::tools

#include "tools/ShopDirectory.h"

#include "data/Cp1255.h"
#include "data/DataFiles.h"
#include "data/FieldReader.h"
#include "data/FileIo.h"
#include "order/ShopCode.h"

#include <array>

namespace velmora::tools {
namespace {

// What a label in the details says about the numbers after it. A modem's number is no number to
// call: it stays with its label among the other details.
enum class Owner { None, Telephone, Fax, Both, Other };

struct Label {
    const char16_t* word; // lower case
    Owner owner;
};

// Longest first, so that «טלפון» is not read as «טל» followed by «פון».
constexpr std::array kLabels{
    Label{u"telephone", Owner::Telephone},
    Label{u"טל/פקס", Owner::Both},
    Label{u"tel/fax", Owner::Both},
    Label{u"טלפקס", Owner::Both},
    Label{u"טלפון", Owner::Telephone},
    Label{u"phone", Owner::Telephone},
    Label{u"פקס", Owner::Fax},
    Label{u"fax", Owner::Fax},
    Label{u"tel", Owner::Telephone},
    Label{u"טל", Owner::Telephone},
    Label{u"מודם", Owner::Other},
    Label{u"modem", Owner::Other},
};

// What may end a label: an apostrophe or geresh («טל'»), gershayim, a colon or a dot.
bool isLabelMark(QChar c) {
    return c == u'\'' || c == u'\u05F3' || c == u'"' || c == u'\u05F4' || c == u':' || c == u'.';
}

qsizetype digitCount(QStringView token) {
    qsizetype digits = 0;
    for (const QChar c : token) {
        if (c.isDigit())
            ++digits;
        else if (c != u'-' && c != u'(' && c != u')' && c != u'+' && c != u'/' && c != u'.' && c != u'*')
            return -1;
    }
    return digits;
}

// A telephone or fax number after its label: digits with dashes, brackets, a plus or a star.
bool isNumber(QStringView token) {
    return digitCount(token) >= 4;
}

// A number that says what it is without a label: a whole telephone number.
bool isBareTelephone(QStringView token) {
    return digitCount(token) >= 7 &&
           (token.front() == u'0' || token.front() == u'+' || token.front() == u'(' || token.front() == u'*');
}

struct LabelMatch {
    Owner owner = Owner::None;
    QStringView number; // a number written right after the label, without a blank
};

// The token as a label, possibly with its number joined to it («Tel:03-5551234»); Owner::None when
// it is an ordinary word («Telaviv»).
LabelMatch matchLabel(QStringView token) {
    for (const Label& label : kLabels) {
        const QStringView word(label.word);
        if (token.size() < word.size() || token.first(word.size()).compare(word, Qt::CaseInsensitive) != 0)
            continue;
        QStringView rest = token.sliced(word.size());
        while (!rest.isEmpty() && isLabelMark(rest.front()))
            rest = rest.sliced(1);
        if (rest.isEmpty())
            return {label.owner, {}};
        if (isNumber(rest))
            return {label.owner, rest};
    }
    return {};
}

void appendWord(QString& field, QStringView word) {
    if (!field.isEmpty())
        field += u' ';
    field += word;
}

// The blank-separated words of the text.
QList<QStringView> words(QStringView text) {
    QList<QStringView> all;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || text[i].isSpace();
        if (blank && start >= 0) {
            all.append(text.sliced(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return all;
}

// The first dash with a blank on either side of it, which parts the name from the address
// («Print House Tel-Aviv» has none).
qsizetype addressDash(QStringView display) {
    for (qsizetype i = 1; i < display.size(); ++i) {
        const QChar c = display[i];
        if (c != u'-' && c != u'\u2013' && c != u'\u2014')
            continue;
        if (display[i - 1].isSpace() || (i + 1 < display.size() && display[i + 1].isSpace()))
            return i;
    }
    return -1;
}

// The fields of ruf25.dat or ruf27.dat up to the one that holds "***".
QList<QByteArray> directoryFields(const QByteArray& text) {
    QList<QByteArray> fields;
    data::FieldReader reader(text);
    while (!reader.atEnd()) {
        QByteArray field = reader.next();
        if (field.contains("***"))
            break;
        fields.append(std::move(field));
    }
    return fields;
}

QString startStepHint() {
    return QStringLiteral(u"הרשימה יורדת מן השרת בלחיצה על \"Click here - Start!\" בחלון הפתיחה.");
}

} // namespace

ShopInfo parseShopRecord(QStringView record) {
    ShopInfo shop;
    const qsizetype kod = record.indexOf(u"kod");
    if (kod < 0) {
        shop.name = record.toString().simplified();
        return shop;
    }

    const QStringView display = record.first(kod);
    const qsizetype dash = addressDash(display);
    if (dash >= 0 && !display.first(dash).trimmed().isEmpty()) {
        shop.name = display.first(dash).toString().simplified();
        shop.address = display.sliced(dash + 1).toString().simplified();
    } else {
        shop.name = display.toString().simplified();
    }

    // The three characters after "kod"; a blank among them ends the code there.
    QStringView code = record.sliced(kod + 3).first(std::min<qsizetype>(3, record.size() - kod - 3));
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code[i].isSpace()) {
            code = code.first(i);
            break;
        }
    }
    shop.code = code.toString();

    QStringView details = record.sliced(kod + 3 + code.size());
    const qsizetype em = details.indexOf(u"EM:");
    if (em >= 0) {
        const QStringView email = details.sliced(em + 3).trimmed();
        if (!email.contains(u"&nb"))
            shop.email = email.toString();
        details = details.first(em);
    }

    QString other;
    Owner owner = Owner::None;
    for (const QStringView word : words(details)) {
        const LabelMatch label = matchLabel(word);
        QStringView number;
        if (label.owner == Owner::Other) {
            owner = label.owner;
            appendWord(other, word);
        } else if (label.owner != Owner::None) {
            owner = label.owner;
            number = label.number;
        } else if (owner == Owner::Other && isNumber(word)) {
            appendWord(other, word);
        } else if (owner != Owner::None && isNumber(word)) {
            number = word;
        } else if (isBareTelephone(word)) {
            owner = Owner::Telephone;
            number = word;
        } else if (em < 0 && shop.email.isEmpty() && word.contains(u'@')) {
            // A record without "EM:" may still name its address among the details.
            shop.email = word.toString();
            owner = Owner::None;
        } else {
            appendWord(other, word);
            owner = Owner::None;
        }
        if (number.isEmpty())
            continue;
        if (owner == Owner::Telephone || owner == Owner::Both)
            appendWord(shop.telephone, number);
        if (owner == Owner::Fax || owner == Owner::Both)
            appendWord(shop.fax, number);
    }
    if (!other.isEmpty())
        appendWord(shop.address, other);
    return shop;
}

QList<QString> directoryRecords(const QByteArray& shops, const std::optional<QByteArray>& details) {
    const QList<QByteArray> entries = directoryFields(shops);
    const QList<QByteArray> detailEntries = details ? directoryFields(*details) : QList<QByteArray>();
    QList<QString> records;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray& entry = entries.at(i);
        if (entry.trimmed().isEmpty())
            continue;
        const qsizetype kod = entry.indexOf("kod");
        std::optional<QByteArray> found;
        if (kod >= 0 && details) {
            const double code = order::shopCodeNumber(entry);
            if (i < detailEntries.size() && detailEntries.at(i).contains("kod") &&
                order::shopCodeNumber(detailEntries.at(i)) == code) {
                found = detailEntries.at(i);
            } else {
                for (const QByteArray& candidate : detailEntries) {
                    if (candidate.contains("kod") && order::shopCodeNumber(candidate) == code) {
                        found = candidate;
                        break;
                    }
                }
            }
        }
        // The start step split each record at its "kod": the entry holds what stands before it,
        // the details what stands from it on.
        if (found)
            records.append(data::fromCp1255(entry.first(kod)) +
                           data::fromCp1255(found->sliced(found->indexOf("kod"))));
        else
            records.append(data::fromCp1255(entry));
    }
    return records;
}

Result<ShopDirectory> readShopDirectory(const data::DataDir& dir) {
    const QString shopsFile = dir.file(data::files::kShops);
    if (!data::fileExists(shopsFile)) {
        return Result<ShopDirectory>::failure(
            QStringLiteral(u"אין עדיין רשימה של מכוני העתקות: הקובץ %1 חסר.\n").arg(data::files::kShops) +
            startStepHint());
    }
    const Result<QByteArray> shops = data::readFile(shopsFile);
    if (!shops)
        return Result<ShopDirectory>::failure(shops.error());

    ShopDirectory directory;
    std::optional<QByteArray> details;
    const QString detailsFile = dir.file(data::files::kShopDetails);
    if (!data::fileExists(detailsFile)) {
        directory.note = QStringLiteral(u"פרטי המכונים (הקובץ %1) חסרים: מוצגים השמות והקודים בלבד. ")
                             .arg(data::files::kShopDetails) +
                         startStepHint();
    } else if (Result<QByteArray> read = data::readFile(detailsFile); read) {
        details = std::move(read).value();
    } else {
        directory.note = read.error();
    }

    for (const QString& record : directoryRecords(*shops, details))
        directory.shops.append(parseShopRecord(record));
    if (directory.shops.isEmpty()) {
        return Result<ShopDirectory>::failure(
            QStringLiteral(u"רשימת מכוני ההעתקות (הקובץ %1) ריקה.\n").arg(data::files::kShops) +
            startStepHint());
    }
    return directory;
}

} // namespace velmora::tools

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <optional>

namespace velmora::data {

// Text to number as the data files and server replies are read: blanks, tabs and line feeds are
// ignored wherever they stand; an optional minus sign, then decimal digits with an optional
// decimal point make the number; reading stops at the first other character (a carriage return
// included). A text without a number gives 0.  «  12 34x» → 1234, «\n137<br>» → 137.
double leadingNumber(QByteArrayView text);

// A text that is a number and nothing else, as a table cell is compared: blanks around it, then
// [sign] digits [. digits] or [sign] . digits. Anything else, or a number beyond what a double
// holds, is no number. «  -12.5 » → -12.5, «12 34» and «3x» → none. The digits are read as
// leadingNumber() reads them.
std::optional<double> wholeNumber(QStringView text);

// Number to text: a leading blank for zero and positive numbers, "-" for negative ones.
// 137 → « 137», -5 → «-5», 3.5 → « 3.5».
QByteArray numberText(double value);

// A number written as a line of its own: number text, one more blank, CR LF (« 137 \r\n»).
QByteArray numberLine(double value);

} // namespace velmora::data

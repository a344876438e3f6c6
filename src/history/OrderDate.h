#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// The order pad writes an order's date as dd-mm-yy («05-03-04» is 5 March 2004), and the journal
// keeps it as it was written. The previous-orders table sorts its rows by the day this text
// names, not by the text, whose first characters are the day of the month.
namespace velmora::history {

// The day a date text names, as a Julian day number (a later day gives a larger number), or none
// for a text that names no day. Read: blanks around the text; day and month of one or two digits
// and the year of two or four, separated by "-" (as the order pad writes them), "/" or ".", both
// separators the same. A two-digit year 00 to 69 is 2000 to 2069, 70 to 99 is 1970 to 1999. A day
// that the calendar does not have («31-02-04») is no day.
std::optional<qint64> orderDay(QStringView text);

} // namespace velmora::history

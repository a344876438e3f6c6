#pragma once

#include <QString>
#include <QStringView>

// Pieces of the program's Hebrew messages.
namespace velmora::data {

// The marks around a path, an address or a file name inside a Hebrew message: a left-to-right
// isolate (U+2066 … U+2069), so that it reads whole and in its own order, slashes and dots where
// they belong, whatever the sentence around it. The message window keeps such a piece on one line.
inline constexpr char16_t kIsolateLtr = u'\u2066';
inline constexpr char16_t kIsolateEnd = u'\u2069';

// The text between the two marks. The text itself is unchanged.
inline QString isolatedPath(QStringView text) {
    return kIsolateLtr + text.toString() + kIsolateEnd;
}

} // namespace velmora::data

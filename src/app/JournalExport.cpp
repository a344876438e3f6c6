#include "app/JournalExport.h"

#include "data/CharCodes.h"
#include "data/Cp1255.h"
#include "data/FieldReader.h"
#include "data/JournalLines.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(_MSC_VER)
#define VELMORA_NOINLINE __declspec(noinline)
#else
#define VELMORA_NOINLINE __attribute__((noinline))
#endif

namespace velmora::app {

using velmora::data::Journal;
using velmora::data::JournalRecord;
using velmora::data::JournalScan;

namespace {

constexpr qsizetype kFlushSize = 1 << 20;

// Buffers the output and hands it to the stream in large pieces; remembers a failed write so
// that the scan can stop early.
class Output {
public:
    explicit Output(std::FILE* out)
        : m_out(out) {
        m_buffer.reserve(kFlushSize + (64 << 10));
    }

    QByteArray& buffer() { return m_buffer; }

    bool flushIfFull() { return m_buffer.size() < kFlushSize || flush(); }

    bool flush() {
        if (!m_failed && !m_buffer.isEmpty()) {
            const auto size = static_cast<std::size_t>(m_buffer.size());
            m_failed = std::fwrite(m_buffer.constData(), 1, size, m_out) != size;
        }
        m_buffer.resize(0);
        return !m_failed;
    }

    bool finish() { return flush() && std::fflush(m_out) == 0 && !std::ferror(m_out); }

private:
    std::FILE* m_out;
    QByteArray m_buffer;
    bool m_failed = false;
};

// One character's UTF-8 bytes.
char* writeChar(char* dst, char c) {
    return velmora::data::writeCp1255AsUtf8(dst, QByteArrayView(&c, 1));
}

// RFC 4180: the text as it stands, or in double quotes with its quotes doubled when it holds a
// comma, a double quote, CR or LF. Those are ASCII, so the Windows-1255 bytes tell.
char* writeCsvField(char* dst, QByteArrayView cp1255) {
    bool quote = false;
    for (char c : cp1255)
        quote = quote || c == ',' || c == '"' || c == '\r' || c == '\n';
    if (!quote)
        return velmora::data::writeCp1255AsUtf8(dst, cp1255);
    *dst++ = '"';
    for (char c : cp1255) {
        if (c == '"')
            *dst++ = '"';
        dst = writeChar(dst, c);
    }
    *dst++ = '"';
    return dst;
}

// A JSON string literal.
char* writeJsonString(char* dst, QByteArrayView cp1255) {
    static constexpr char kHex[] = "0123456789abcdef";
    bool escape = false;
    for (char c : cp1255)
        escape = escape || c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    *dst++ = '"';
    if (!escape) {
        dst = velmora::data::writeCp1255AsUtf8(dst, cp1255);
    } else {
        for (char c : cp1255) {
            const auto b = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                *dst++ = '\\';
                *dst++ = c;
            } else if (b < 0x20) {
                std::memcpy(dst, "\\u00", 4);
                dst[4] = kHex[b >> 4];
                dst[5] = kHex[b & 0xF];
                dst += 6;
            } else {
                dst = writeChar(dst, c);
            }
        }
    }
    *dst++ = '"';
    return dst;
}

// The groups of three columns as the journal writes them ("224", "65 ", "7  "), each with the
// UTF-8 bytes of its character, in a table small enough to stay in the processor's nearest cache:
// a group is looked up by a perfect hash of its three bytes (a multiply and a shift, no two of
// the 1,110 groups in one place) and confirmed by comparing them. Characters that a CSV field
// must quote or a JSON string must escape (, " \ CR LF and the other control characters) are
// left out, so their lines take the general way.
class GroupTable {
public:
    GroupTable() {
        m_entries.fill(kEmpty);
        const char digits[] = "0123456789";
        for (int a = 0; a < 10 && m_usable; ++a) {
            add({digits[a], ' ', ' '}, a);
            for (int b = 0; b < 10; ++b) {
                add({digits[a], digits[b], ' '}, 10 * a + b);
                for (int c = 0; c < 10; ++c)
                    add({digits[a], digits[b], digits[c]}, 100 * a + 10 * b + c);
            }
        }
    }

    // False if the hash does not keep the groups apart here (a processor of another byte order):
    // the decoder then reads each group as decodeCharCodes() does.
    bool usable() const { return m_usable; }

    // The group at p (four bytes readable there): its UTF-8 bytes in the low three bytes and
    // their count in the high byte, or 0 when the three bytes are no group of the table.
    std::uint32_t lookUp(const char* p) const {
        std::uint32_t key;
        std::memcpy(&key, p, 4);
        key &= 0xFFFFFF;
        const std::uint64_t entry = m_entries[(key * kMultiplier) >> (32 - kBits)];
        return static_cast<std::uint32_t>(entry) == key ? static_cast<std::uint32_t>(entry >> 32) : 0;
    }

private:
    static constexpr std::uint32_t kMultiplier = 0xE8EB01F3u;
    static constexpr int kBits = 11;
    static constexpr std::uint64_t kEmpty = 0xFFFFFFFFu; // a key no three bytes make

    void add(std::array<char, 3> group, int value) {
        const char c = value <= 255 ? static_cast<char>(value) : '?';
        const auto b = static_cast<unsigned char>(c);
        if (c == ',' || c == '"' || c == '\\' || b < 0x20)
            return;
        std::uint32_t key = 0;
        std::memcpy(&key, group.data(), 3);
        std::uint64_t& entry = m_entries[(key * kMultiplier) >> (32 - kBits)];
        if (entry != kEmpty) {
            m_usable = false;
            return;
        }
        char bytes[4] = {};
        const auto size = static_cast<std::uint32_t>(
            velmora::data::writeCp1255AsUtf8(bytes, QByteArrayView(&c, 1)) - bytes);
        std::uint32_t utf8 = size << 24;
        for (std::uint32_t i = 0; i < size; ++i)
            utf8 |= std::uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
        entry = key | (std::uint64_t(utf8) << 32);
    }

    std::array<std::uint64_t, std::size_t(1) << kBits> m_entries;
    bool m_usable = true;
};

// Made once as the program starts; the decoder's loop then holds no check of it.
const GroupTable kGroupTable;

// The common line, straight to UTF-8: groups of the table up to the line end. Writes the text at
// `out` (up to four bytes per group, one of them scratch), sets the line end (CR, LF or `end`)
// and returns the end of the text written; sets nullptr for any other line (a group of another
// shape or a character left out of the table, a short last group, anything that is no group where
// a group begins), which the general reading then takes. Not inlined, so that its pointers stay in
// registers: every byte it writes could otherwise be one of the caller's variables.
VELMORA_NOINLINE char* decodeCommonLine(const char* p, const char* end, char* out, const char*& lineEnd) {
    const GroupTable& table = kGroupTable;
    const char* at = p;
    char* to = out;
    if (table.usable()) {
        while (end - at >= 4) {
            const std::uint32_t utf8 = table.lookUp(at);
            if (utf8 == 0)
                break;
            std::memcpy(to, &utf8, 4);
            to += utf8 >> 24;
            at += 3;
        }
        if (end - at == 3) {
            // The last group of a file without a final line end: no fourth byte to read there.
            const char last[4] = {at[0], at[1], at[2], 0};
            if (const std::uint32_t utf8 = table.lookUp(last); utf8 != 0) {
                std::memcpy(to, &utf8, 4);
                to += utf8 >> 24;
                at += 3;
            }
        }
    }
    lineEnd = at == end || *at == '\r' || *at == '\n' ? at : nullptr;
    return to;
}

char* put(char* dst, const char* text) {
    const std::size_t n = std::strlen(text);
    std::memcpy(dst, text, n);
    return dst + n;
}

// Past the line end at p (CR LF, CR or LF), or p at the end.
const char* afterLineEnd(const char* p, const char* end) {
    if (p == end)
        return p;
    if (*p == '\r' && p + 1 != end && p[1] == '\n')
        return p + 2;
    return p + 1;
}

// Appends one record from its 38 lines as they stand: grows the buffer once for the worst case,
// writes through a pointer and cuts the buffer back to what was written. Each line goes straight
// from its groups to UTF-8; a line that needs more (quotes, escapes, a group of another shape) is
// read the general way, as every reader of the journal reads it, and written with it.
void appendRecord(QByteArray& buf, ExportFormat format, qsizetype number, QByteArrayView lines,
                  QByteArray& slot) {
    // The fast path writes at most four bytes per three columns; a line read the general way at
    // most six per character of a third of its length, and two quotes.
    const qsizetype room = 2 * lines.size() + 64 + 16 * JournalRecord::kSlots;
    const qsizetype start = buf.size();
    buf.resize(start + room);
    char* dst = buf.data() + start;
    const QByteArray digits = QByteArray::number(number);
    const bool csv = format == ExportFormat::Csv;
    if (csv) {
        dst = put(dst, digits.constData());
    } else {
        dst = put(dst, number == 1 ? "\n{\"record\": " : ",\n{\"record\": ");
        dst = put(dst, digits.constData());
        dst = put(dst, ", \"slots\": [");
    }
    const char* p = lines.data();
    const char* end = p + lines.size();
    for (int k = 0; k < JournalRecord::kSlots; ++k) {
        if (csv)
            *dst++ = ',';
        else if (k > 0)
            dst = put(dst, ", ");
        char* fieldStart = dst;
        if (!csv)
            *dst++ = '"';
        const char* lineEnd;
        dst = decodeCommonLine(p, end, dst, lineEnd);
        if (lineEnd == nullptr) {
            lineEnd = velmora::data::lineends::findLineEnd(p, end);
            velmora::data::decodeCharCodesInto(velmora::data::firstFieldOfLine(QByteArrayView(p, lineEnd)),
                                               slot);
            dst = csv ? writeCsvField(fieldStart, slot) : writeJsonString(fieldStart, slot);
        } else if (!csv) {
            *dst++ = '"';
        }
        p = afterLineEnd(lineEnd, end);
    }
    dst = put(dst, csv ? "\r\n" : "]}");
    buf.resize(dst - buf.constData());
}

} // namespace

QStringList exportColumnNames() {
    QStringList names{QStringLiteral("record"),  QStringLiteral("order_number"),
                      QStringLiteral("date"),    QStringLiteral("account"),
                      QStringLiteral("project"), QStringLiteral("print_shop")};
    for (int i = 1; i <= 5; ++i)
        names.append(QStringLiteral("recipient_%1").arg(i));
    names.append(QStringLiteral("orderer"));
    names.append(QStringLiteral("telephone"));
    for (int i = 1; i <= 5; ++i) {
        names.append(QStringLiteral("file_%1").arg(i));
        names.append(QStringLiteral("quantity_%1").arg(i));
    }
    for (const char* prefix : {"colour", "bw", "copy_type"}) {
        for (int i = 1; i <= 5; ++i)
            names.append(QStringLiteral("%1_%2").arg(QLatin1StringView(prefix)).arg(i));
    }
    names.append(QStringLiteral("handled_for"));
    return names;
}

Result<JournalScan> exportJournal(const Journal& journal, ExportFormat format, std::FILE* out) {
    Output output(out);
    QByteArray& buf = output.buffer();
    if (format == ExportFormat::Csv) {
        buf.append(exportColumnNames().join(QLatin1Char(',')).toUtf8());
        buf.append("\r\n");
    } else {
        buf.append('[');
    }

    QByteArray slot;
    const auto visit = [&](qsizetype number, QByteArrayView lines) {
        appendRecord(buf, format, number, lines, slot);
        return output.flushIfFull();
    };

    Result<JournalScan> scan = journal.scanBytes(visit);
    if (!scan)
        return scan;
    if (format == ExportFormat::Json)
        buf.append(scan->records > 0 ? "\n]\n" : "]\n");
    if (scan->stopped || !output.finish())
        return Result<JournalScan>::failure(QStringLiteral(u"לא ניתן לכתוב את הפלט."));
    return scan;
}

} // namespace velmora::app

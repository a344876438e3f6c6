/*
 * Turns a connection's bytes into HttpRequest values in three stages: scanHead checks the head
 * byte by byte as it arrives and keeps it in m_head, parseHead hands the whole head to Beast's
 * request parser and applies the limits, and feedBody pushes body bytes into that kept parser
 * until it is done. Each stage ends by refusing, finishing or waiting for more bytes, and feed()
 * picks the stage by whether a parser is held. Ready and Refused take no more bytes, so reset()
 * must come before the next request. The helpers percent-decode paths and find control characters
 * in field values.
 */
#include "service/HttpRequest.h"

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace velmora::service {

namespace http = boost::beast::http;

namespace {

// The characters allowed in an HTTP token; a method is made of them.
bool isTokenChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Only ASCII A-Z is folded; every other byte must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value of `count` hex digits at `at`, or nothing when they are not all there.
std::optional<int> hexAt(std::string_view text, std::size_t at, std::size_t count) {
    // With at 5, count 2 and a 6-byte text, 7 > 6 gives nothing, so a '%' near the end is copied
    // as a plain character.
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0)
            return std::nullopt;
        // For "2F": 2 * 16 + 15 = 47.
        value = value * 16 + digit;
    }
    return value;
}

// The code comes from four hex digits, so it is at most 0xFFFF and never needs four bytes; e.g.
// 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, int code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0xD800 || (code >= 0xE000 && code < 0x10000)) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    // A surrogate stands for no character: nothing.
}

// The tab is allowed; DEL counts; bytes above 0x7f do not.
bool isControl(int c) {
    return (c < 0x20 && c != '\t') || c == 0x7f;
}

constexpr std::array<std::string_view, 10> kKnownMethods = {"GET",     "HEAD",    "POST",  "PUT",   "DELETE",
                                                            "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"};

} // namespace

// A linear scan in the order received, so a repeated field yields its first value.
std::string_view HttpRequest::field(std::string_view name) const {
    for (const auto& [fieldName, value] : fields) {
        if (equalsIgnoringCase(fieldName, name))
            return value;
    }
    return {};
}

std::string decodeTargetPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // A '%' as the last byte has no digits after it and is kept.
        if (path[i] != '%' || i + 1 >= path.size()) {
            out += path[i];
        } else if (path[i + 1] == 'u') {
            if (const auto code = hexAt(path, i + 2, 4)) {
                appendUtf8(out, *code);
                // Together with the loop's ++i this skips all six bytes of "%uXXXX".
                i += 5;
            } else {
                // Only the '%' is copied here; the 'u' and what follows are copied on later turns.
                out += path[i];
            }
        } else if (const auto byte = hexAt(path, i + 1, 2)) {
            out += static_cast<char>(*byte);
            i += 2;
        } else {
            out += path[i];
        }
    }
    return out;
}

bool hasControlCharacter(std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (isControl(static_cast<unsigned char>(value[i])))
            return true;
        if (value[i] != '%' || i + 1 >= value.size())
            continue;
        // "%0A" gives 10, a control character, so true; "%u0009" is a tab and passes.
        const auto code = value[i + 1] == 'u' ? hexAt(value, i + 2, 4) : hexAt(value, i + 1, 2);
        if (code && isControl(*code))
            return true;
    }
    return false;
}

struct RequestReader::Parser {
    http::request_parser<http::string_body> parser;
};

RequestReader::RequestReader(const HttpLimits& limits, std::size_t maxBodyBytes)
    : m_limits(limits)
    , m_maxBodyBytes(maxBodyBytes)
    , m_headBudget(headByteBudget(limits)) {}

RequestReader::~RequestReader() = default;

// Exact, letter-case-sensitive match: "get" is unknown.
bool RequestReader::isKnownMethod(std::string_view method) {
    return std::find(kKnownMethods.begin(), kKnownMethods.end(), method) != kKnownMethods.end();
}

bool RequestReader::takesBody(std::string_view method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

void RequestReader::reset() {
    m_state = State::Empty;
    m_refusal = 0;
    m_expectsContinue = false;
    m_head.clear();
    m_lineStart = 0;
    m_lines = 0;
    m_crBefore = false;
    m_methodDone = false;
    m_parser.reset();
    m_request = HttpRequest();
}

std::size_t RequestReader::feed(const char* data, std::size_t size) {
    // Nothing is taken once a request is whole or refused, so the caller keeps the bytes for after
    // reset().
    if (size == 0 || m_state == State::Ready || m_state == State::Refused)
        return 0;
    if (m_parser)
        return feedBody(data, size);
    m_state = State::Reading;
    return scanHead(data, size);
}

void RequestReader::refuse(int status) {
    m_state = State::Refused;
    m_refusal = status;
    m_parser.reset();
    // parseHead may already have set the method; then it and the target stay as parsed.
    if (m_request.method.empty())
        noteRequestLine();
}

// The method and target of the first line as far as it came, for the log.
void RequestReader::noteRequestLine() {
    // Without a '\r', find gives npos and the whole head so far counts as the line.
    const std::string_view line = std::string_view(m_head).substr(0, m_head.find('\r'));
    const auto blank = line.find(' ');
    m_request.method = std::string(line.substr(0, blank));
    if (blank != std::string_view::npos) {
        const std::string_view rest = line.substr(blank + 1);
        m_request.target = std::string(rest.substr(0, rest.find(' ')));
    }
}

std::size_t RequestReader::scanHead(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        const std::size_t at = m_head.size();
        const bool firstLine = m_lines == 0;
        if (at >= m_headBudget) {
            // Over the budget: a request line without its end is too long a target.
            m_head.append(data, i);
            // The budget is checked before a byte is kept; while no line has ended the overflow is
            // in the request line, hence 414.
            refuse(firstLine ? 414 : 400);
            return i;
        }
        m_head += c;
        if (m_crBefore) {
            m_crBefore = false;
            if (c != '\n') {
                refuse(400); // a CR that ends no line
                return i + 1;
            }
            // The line's length with its CR LF; a length of 2 is the empty line that ends the
            // head.
            const std::size_t length = at + 1 - m_lineStart;
            if (length == 2) {
                if (firstLine) {
                    refuse(400); // an empty line before the request line
                    return i + 1;
                }
                parseHead();
                // The bytes after the empty line are left for feedBody or for the next request.
                return i + 1;
            }
            m_lineStart = at + 1;
            ++m_lines;
            continue;
        }
        if (c == '\r') {
            m_crBefore = true;
            continue;
        }
        if (c == '\n' || c == '\0') {
            refuse(400); // a line end without its CR, or a NUL
            return i + 1;
        }
        // Two bytes are left for the line's CR LF.
        if (at + 1 - m_lineStart > HttpLimits::kMaxLineBytes - 2) {
            refuse(firstLine ? 414 : 400);
            return i + 1;
        }
        // The first line begins with a method: anything else there is no request.
        if (firstLine && !m_methodDone) {
            // A blank as the very first byte does not end a method; it fails the token test below
            // and is refused.
            if (c == ' ' && at > 0)
                m_methodDone = true;
            else if (!isTokenChar(static_cast<unsigned char>(c))) {
                refuse(400);
                return i + 1;
            }
        }
    }
    return size;
}

void RequestReader::parseHead() {
    auto parser = std::make_unique<Parser>();
    http::request_parser<http::string_body>& p = parser->parser;
    // One byte above the head's size, so the limit never cuts the head already scanned.
    p.header_limit(static_cast<std::uint32_t>(m_head.size() + 1));
    // Any length for now (a GET that announces a body is told apart below); the cap is set for
    // the methods that take a body.
    p.body_limit(std::numeric_limits<std::uint64_t>::max());
    // Eager parsing lets a request with no body be complete after this single put.
    p.eager(true);
    boost::beast::error_code ec;
    p.put(boost::asio::buffer(m_head), ec);
    // need_more is expected here whenever a body is still to come.
    if ((ec && ec != http::error::need_more) || !p.is_header_done()) {
        refuse(400);
        return;
    }

    const auto& message = p.get();
    HttpRequest& request = m_request;
    request.method = std::string(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    request.target = std::string(target.substr(0, target.find('#')));
    request.version = static_cast<int>(message.version());
    // An HTTP/1.0 request never keeps its connection, whatever it asks for.
    request.keepAlive = message.keep_alive() && request.version == 11;
    std::size_t fieldBytes = 0;
    bool sound = true;
    bool transferEncoding = false;
    for (const auto& f : message) {
        std::string name(f.name_string());
        std::string value(f.value());
        fieldBytes += name.size() + value.size();
        sound = sound && !hasControlCharacter(value);
        transferEncoding = transferEncoding || equalsIgnoringCase(name, "Transfer-Encoding");
        request.fields.emplace_back(std::move(name), std::move(value));
    }
    // The order of the checks decides the status: an unknown method is 400 even when its target is
    // also too long.
    if (!isKnownMethod(request.method)) {
        refuse(400);
        return;
    }
    if (target.size() > static_cast<std::size_t>(m_limits.maxUrlBytes)) {
        refuse(414);
        return;
    }
    if (!sound) {
        refuse(400);
        return;
    }
    if (request.fields.size() > static_cast<std::size_t>(m_limits.maxHeaders) ||
        fieldBytes > static_cast<std::size_t>(m_limits.maxHeaderBytes)) {
        refuse(431);
        return;
    }
    const std::string_view path = std::string_view(request.target).substr(0, request.target.find('?'));
    request.path = decodeTargetPath(path);
    m_expectsContinue = equalsIgnoringCase(request.field("Expect"), "100-continue");

    // A chunked request has no Content-Length and counts as 0 here; the Transfer-Encoding flag
    // catches it.
    const std::uint64_t length = p.content_length().value_or(0);
    if (!takesBody(request.method)) {
        // A GET has no body; one that announces a body is not answered as if it had none.
        if (transferEncoding || length > 0) {
            refuse(400);
            return;
        }
        finish();
        return;
    }
    // An announced length over the cap is refused before any body byte is read; a chunked body
    // meets the cap through body_limit.
    if (length > m_maxBodyBytes) {
        refuse(413);
        return;
    }
    // Done already when there is no body, such as a Content-Length of 0.
    if (p.is_done()) {
        finish();
        return;
    }
    // The parser is kept only while a body is still to come; feed() then sends bytes to feedBody.
    p.body_limit(m_maxBodyBytes);
    m_parser = std::move(parser);
}

std::size_t RequestReader::feedBody(const char* data, std::size_t size) {
    http::request_parser<http::string_body>& p = m_parser->parser;
    boost::beast::error_code ec;
    const std::size_t used = p.put(boost::asio::buffer(data, size), ec);
    // The parser may take fewer bytes than given; the rest stay with the caller to be offered
    // again with more.
    if (ec == http::error::need_more) {
        // The parser waits for a whole chunk line; a body's framing is never that long.
        if (size > m_maxBodyBytes + 1024)
            refuse(400);
        return used;
    }
    if (ec) {
        // A body over the cap is 413; any other parse error, 400.
        refuse(ec == http::error::body_limit ? 413 : 400);
        return used;
    }
    if (p.is_done()) {
        m_request.body = p.get().body();
        finish();
    }
    return used;
}

void RequestReader::finish() {
    // The parser is dropped, so after reset() the next feed() scans a new head.
    m_parser.reset();
    m_state = State::Ready;
}

} // namespace velmora::service

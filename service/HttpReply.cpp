/*
 * Turns a Reply into the bytes of an HTTP/1.1 response. formatReply adds Content-Type, either
 * Connection: close or Keep-Alive with its timeout and max, and Content-Length, and compresses
 * text/ bodies with brotli or gzip when the client's Accept-Encoding allows it. It then sorts the
 * fields by name, ignoring case, and writes the status line, the fields and the body. Each
 * compressor returns an empty string when it fails, and the body then goes out uncompressed. A
 * HEAD request gets the full head, including the body's length, but no body.
 */
#include "service/HttpReply.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>
#include <vector>

namespace velmora::service {

namespace {

// Goes through unsigned char so that bytes above 127 never reach tolower as negative values.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

// Strips spaces and tabs at both ends, so " gzip " becomes "gzip"; an all-blank text gives an
// empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// True when the Accept-Encoding value names the coding without refusing it ("br;q=0").
bool accepts(std::string_view acceptEncoding, std::string_view coding) {
    // The first item naming the coding decides, and only its first parameter is looked at. For
    // "gzip, br;q=0", asking for br gives the parameter "q=0" and so false, while asking for gzip
    // returns true.
    while (!acceptEncoding.empty()) {
        const auto comma = acceptEncoding.find(',');
        const std::string_view item = acceptEncoding.substr(0, comma);
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
        const auto semicolon = item.find(';');
        if (!equalsIgnoringCase(trimmed(item.substr(0, semicolon)), coding))
            continue;
        if (semicolon == std::string_view::npos)
            return true;
        const std::string_view parameter = trimmed(item.substr(semicolon + 1));
        // A parameter that is not a q-value leaves the coding accepted.
        if (parameter.size() < 2 || lower(parameter[0]) != 'q' || parameter[1] != '=')
            return true;
        const std::string value(trimmed(parameter.substr(2)));
        // strtod gives 0 for a value it cannot parse, so "q=x" counts as a refusal.
        return std::strtod(value.c_str(), nullptr) > 0;
    }
    return false;
}

bool isCompressible(std::string_view contentType) {
    return contentType.starts_with("text/");
}

} // namespace

std::string gzipCompressed(std::string_view data) {
    z_stream stream{};
    // Level, window (gzip wrapper), memory level and strategy as the service has always used them.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // The buffer is sized by deflateBound so that a single deflate with Z_FINISH can finish the
    // stream. Any result other than Z_STREAM_END yields an empty string.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

std::string brotliCompressed(std::string_view data) {
    // The encoder's defaults (quality 11, window 22), as the service has always used them.
    std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
    // A size of 0 means the input is too large for the encoder.
    if (size == 0)
        return {};
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_DEFAULT_MODE,
                               data.size(), reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data())))
        return {};
    // The encoder has replaced size with the compressed length.
    out.resize(size);
    return out;
}

FormattedReply formatReply(Reply reply, const ReplyFraming& framing) {
    std::vector<std::pair<std::string, std::string>> headers = std::move(reply.headers);
    if (!reply.contentType.empty())
        headers.emplace_back("Content-Type", reply.contentType);
    if (framing.closeConnection)
        headers.emplace_back("Connection", "close");
    else
        headers.emplace_back("Keep-Alive", "timeout=" + std::to_string(framing.keepAliveTimeoutSeconds) +
                                               ", max=" + std::to_string(framing.keepAliveMaxRequests));
    // Only non-empty text/ bodies are compressed, and br wins over gzip when both are accepted.
    if (!reply.body.empty() && isCompressible(reply.contentType)) {
        const char* coding = accepts(framing.acceptEncoding, "br")     ? "br"
                             : accepts(framing.acceptEncoding, "gzip") ? "gzip"
                                                                       : nullptr;
        std::string compressed;
        if (coding != nullptr)
            compressed = coding[0] == 'b' ? brotliCompressed(reply.body) : gzipCompressed(reply.body);
        if (!compressed.empty()) {
            reply.body = std::move(compressed);
            headers.emplace_back("Content-Encoding", coding);
        }
    }
    // Added after compression, so it counts the bytes actually sent.
    headers.emplace_back("Content-Length", std::to_string(reply.body.size()));
    if (framing.headRequest)
        headers.emplace_back("Accept-Ranges", "bytes");
    // The stable sort keeps fields of the same name in the order they were added.
    std::stable_sort(headers.begin(), headers.end(),
                     [](const auto& a, const auto& b) { return lessIgnoringCase(a.first, b.first); });

    FormattedReply out;
    std::string& bytes = out.bytes;
    bytes = "HTTP/1.1 " + std::to_string(reply.status) + " " + statusText(reply.status) + "\r\n";
    for (const auto& [name, value] : headers)
        bytes += name + ": " + value + "\r\n";
    bytes += "\r\n";
    // For HEAD the body is left out, but Content-Length and bodyBytes still give its size.
    if (!framing.headRequest)
        bytes += reply.body;
    out.bodyBytes = reply.body.size();
    return out;
}

} // namespace velmora::service

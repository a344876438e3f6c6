#pragma once

#include "service/Routes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::service {

// How a reply goes out on its connection.
struct ReplyFraming {
    bool closeConnection = false; // "Connection: close"; else "Keep-Alive: timeout=T, max=M"
    bool headRequest = false;     // a HEAD request: the head only, no body
    int keepAliveTimeoutSeconds = 2;
    int keepAliveMaxRequests = 100;
    std::string_view acceptEncoding; // the request's Accept-Encoding
};

// The reply's bytes as the service has always sent them: the status line, the header fields in
// the order of their names (letter case aside), Content-Length, and the body. A text body goes
// out compressed when the client accepts it: Brotli when it accepts "br", else gzip when it
// accepts "gzip" (neither with q=0).
struct FormattedReply {
    std::string bytes;
    std::size_t bodyBytes = 0; // the body as sent (compressed, when it is), for the log
};
FormattedReply formatReply(Reply reply, const ReplyFraming& framing);

// The interim reply to a client that waits before it sends its body.
inline constexpr std::string_view kContinueReply = "HTTP/1.1 100 Continue\r\n\r\n";

// Compression as formatReply() uses it; empty when it fails.
std::string gzipCompressed(std::string_view data);
std::string brotliCompressed(std::string_view data);

} // namespace velmora::service

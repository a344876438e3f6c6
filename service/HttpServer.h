#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "service/HttpLimits.h"
#include "service/Routes.h"
#include "service/TlsFiles.h"

namespace velmora::service {

// The HTTP side of the service, event-driven: a few threads wait on every connection at once
// (epoll, through Boost.Asio) and read each request as its bytes come, under the limits; only a
// whole request goes to one of the workers, which ask the routes for the reply. A client that
// sends slowly, sends half a request or idles between requests holds a socket and a few hundred
// bytes, never a worker. Replies go out in the order their requests came, each request is logged.
// With TLS files it serves HTTPS instead of plain HTTP, under the same limits.
class HttpServer {
public:
    HttpServer(const Routes& routes, const HttpLimits& limits,
               const std::optional<TlsFiles>& tls = std::nullopt);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; port 0 picks a free port. False with error set when it cannot, or when
    // the TLS files could not be used.
    bool bind(const std::string& host, int port, std::string& error);
    int port() const;

    // Serves until stop(); false when serving could not start.
    bool run();
    // Safe from any thread. Idle connections and requests still coming in are closed at once;
    // requests being served get their replies first.
    void stop();

    // A request's body is of no use to any route; anything above this is refused unread.
    static constexpr std::size_t kMaxBodyBytes = 4096;

    // The event loops, the workers and the connections (HttpServer.cpp).
    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace velmora::service

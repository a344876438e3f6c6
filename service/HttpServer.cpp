#include "service/HttpServer.h"

#include "service/CounterStore.h"
#include "service/HttpReply.h"
#include "service/HttpRequest.h"
#include "service/RequestLog.h"
#include "service/WorkerPool.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace velmora::service {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

namespace {

// Bytes taken off a socket at a time.
constexpr std::size_t kReadBytes = 16384;
// After a reply that ends its connection, what the client still sends is read and dropped for a
// little while, so that closing with unread bytes does not reset the connection before the client
// has read the reply.
constexpr std::size_t kLingerBytes = 256 * 1024;
constexpr std::chrono::seconds kLingerTime{2};
// Threads that wait on the connections: one per core, a few at most (they only move bytes).
unsigned ioThreadCount() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

// After these the connection ends: what follows a request that could not be framed is no request
// to trust, and a client turned away should not stay.
bool endsConnection(int status) {
    return status == 400 || status == 408 || status == 413 || status == 414 || status == 431 || status == 503;
}

// Open files the process may hold; raised to the hard limit at start, since every connection is
// a file.
std::size_t openFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur == RLIM_INFINITY ? std::size_t(1) << 20 : static_cast<std::size_t>(limit.rlim_cur);
}

// One I/O thread's event loop and the connections it serves.
struct IoContext {
    asio::io_context io{1};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> running{io.get_executor()};
    std::unordered_set<class ConnectionBase*> connections;
    std::array<char, kReadBytes> scratch; // plain connections read into it, on this thread only
};

class ConnectionBase {
public:
    virtual ~ConnectionBase() = default;
    // The service stops: close unless a reply is on its way, and close after it.
    virtual void stopServing() = 0;
};

} // namespace

class HttpServer::Impl {
public:
    Impl(const Routes& routes, const HttpLimits& limits, const std::optional<TlsFiles>& tls);
    ~Impl();

    bool bind(const std::string& host, int port, std::string& error);
    bool run();
    void stop();

    const Routes& routes() const { return m_routes; }
    const HttpLimits& limits() const { return m_limits; }
    WorkerPool& workers() { return m_workers; }
    bool stopping() const { return m_stopping; }
    void connectionEnded();

    int m_port = 0;

private:
    void accept();
    template <typename Stream> void start(IoContext& context, Stream stream, const tcp::endpoint& remote);

    const Routes& m_routes;
    const HttpLimits m_limits;
    std::optional<TlsFiles> m_tls;
    std::unique_ptr<asio::ssl::context> m_ssl;
    std::vector<std::unique_ptr<IoContext>> m_contexts;
    tcp::acceptor m_acceptor;
    asio::steady_timer m_acceptRetry;
    WorkerPool m_workers;
    std::size_t m_maxConnections;
    std::atomic<std::size_t> m_open{0};
    std::atomic<bool> m_stopping{false};
    bool m_acceptPaused = false; // on the first context's thread only
    std::size_t m_nextContext = 0;
};

namespace {

template <typename Stream> constexpr bool kPlain = std::is_same_v<Stream, tcp::socket>;

// One connection: its bytes read as they come, one request at a time handed on, its reply
// written, then the next request. Lives on one I/O thread; a worker holds it only while it makes a
// reply, and gives it back to that thread to write.
template <typename Stream>
class Connection final : public ConnectionBase, public std::enable_shared_from_this<Connection<Stream>> {
public:
    Connection(HttpServer::Impl& server, IoContext& context, Stream stream, const tcp::endpoint& remote)
        : m_server(server)
        , m_context(context)
        , m_stream(std::move(stream))
        , m_timer(context.io)
        , m_reader(server.limits(), HttpServer::kMaxBodyBytes)
        , m_remoteAddress(remote.address().to_string())
        , m_remotePort(remote.port()) {}

    ~Connection() override { m_server.connectionEnded(); }

    void start() {
        m_context.connections.insert(this);
        if (m_server.stopping()) {
            close();
            return;
        }
        if constexpr (kPlain<Stream>) {
            error_code ec;
            m_stream.non_blocking(true, ec);
            waitForRequest();
        } else {
            const HttpLimits& limits = m_server.limits();
            m_phase = Phase::Handshake;
            armTimer(std::chrono::seconds(std::min(limits.readTimeoutSeconds, limits.requestTimeoutSeconds)));
            m_stream.async_handshake(asio::ssl::stream_base::server,
                                     [self = this->shared_from_this()](const error_code& ec) {
                                         if (ec || self->m_phase == Phase::Closed) {
                                             self->close();
                                             return;
                                         }
                                         self->waitForRequest();
                                     });
        }
    }

    void stopServing() override {
        m_closeAfterReply = true;
        if (m_phase == Phase::Handshake || m_phase == Phase::Waiting || m_phase == Phase::Reading)
            close();
    }

private:
    enum class Phase { Handshake, Waiting, Reading, Serving, Writing, Lingering, Closed };

    auto& socket() { return m_stream.lowest_layer(); }

    // A time-out ends the connection; re-arming forgets the one before.
    void armTimer(Clock::duration after) {
        const unsigned generation = ++m_timerGeneration;
        m_timer.expires_after(after);
        m_timer.async_wait([self = this->shared_from_this(), generation](const error_code& ec) {
            if (!ec && generation == self->m_timerGeneration && self->m_phase != Phase::Serving)
                self->close();
        });
    }
    void disarmTimer() {
        ++m_timerGeneration;
        m_timer.cancel();
    }

    // Between requests: the next one must begin within the keep-alive time-out.
    void waitForRequest() {
        m_phase = Phase::Waiting;
        m_continueSent = false;
        if (m_closeAfterReply) {
            close();
            return;
        }
        if (m_inPos < m_in.size()) {
            beginRequest();
            return;
        }
        m_in.clear();
        m_in.shrink_to_fit();
        m_inPos = 0;
        armTimer(std::chrono::seconds(m_server.limits().keepAliveTimeoutSeconds));
        readMore();
    }

    // The first bytes of a request are there: from now on the read and request time-outs hold.
    void beginRequest() {
        m_phase = Phase::Reading;
        m_requestStart = Clock::now();
        m_requestDeadline = m_requestStart + std::chrono::seconds(m_server.limits().requestTimeoutSeconds);
        advance();
    }

    void readMore() {
        if constexpr (kPlain<Stream>) {
            // Wait without a buffer: a connection that only waits holds no memory for its bytes.
            m_stream.async_wait(tcp::socket::wait_read,
                                [self = this->shared_from_this()](const error_code& ec) {
                                    if (ec) {
                                        self->close();
                                        return;
                                    }
                                    self->readAvailable();
                                });
        } else {
            m_tlsBuffer.resize(kReadBytes);
            m_stream.async_read_some(asio::buffer(m_tlsBuffer),
                                     [self = this->shared_from_this()](const error_code& ec, std::size_t n) {
                                         if (ec || n == 0) {
                                             self->close();
                                             return;
                                         }
                                         self->m_in.append(self->m_tlsBuffer.data(), n);
                                         self->m_tlsBuffer.clear();
                                         self->m_tlsBuffer.shrink_to_fit();
                                         self->bytesArrived();
                                     });
        }
    }

    void readAvailable() {
        if (m_phase == Phase::Closed)
            return;
        error_code ec;
        const std::size_t n = m_stream.read_some(asio::buffer(m_context.scratch), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            readMore();
            return;
        }
        if (ec || n == 0) {
            close(); // the client went away, or closed its sending side before a whole request
            return;
        }
        m_in.append(m_context.scratch.data(), n);
        bytesArrived();
    }

    void bytesArrived() {
        if (m_phase == Phase::Closed)
            return;
        if (m_phase == Phase::Waiting) {
            beginRequest();
            return;
        }
        advance();
    }

    // Hands the bytes read to the request reader and acts on what it says.
    void advance() {
        for (;;) {
            const std::size_t used = m_reader.feed(m_in.data() + m_inPos, m_in.size() - m_inPos);
            m_inPos += used;
            switch (m_reader.state()) {
            case RequestReader::State::Ready:
                serve();
                return;
            case RequestReader::State::Refused:
                refuse(m_reader.refusal());
                return;
            case RequestReader::State::Empty:
            case RequestReader::State::Reading:
                break;
            }
            if (m_reader.expectsContinue() && !m_continueSent) {
                // The client waits for a word before it sends its body.
                m_continueSent = true;
                write(std::string(kContinueReply), 0, [](Connection& self) {
                    self.m_phase = Phase::Reading;
                    self.advance();
                });
                return;
            }
            if (used == 0 || m_inPos == m_in.size())
                break;
        }
        m_in.erase(0, m_inPos);
        m_inPos = 0;
        const HttpLimits& limits = m_server.limits();
        const auto readDeadline = Clock::now() + std::chrono::seconds(limits.readTimeoutSeconds);
        const auto deadline = std::min(readDeadline, m_requestDeadline);
        if (deadline <= Clock::now()) {
            close();
            return;
        }
        armTimer(deadline - Clock::now());
        readMore();
    }

    void serve() {
        m_phase = Phase::Serving;
        disarmTimer();
        m_received = Clock::now();
        m_continuePending = m_reader.expectsContinue() && !m_continueSent;
        HttpRequest request = m_reader.takeRequest();
        m_reader.reset();
        ++m_served;
        const HttpLimits& limits = m_server.limits();
        const bool close = m_closeAfterReply || !request.keepAlive || m_served >= limits.keepAliveMaxRequests;
        // A path with a line break in it names no page: 404, as the service has always answered
        // it (except to the methods it refuses outright).
        const bool refusedMethod =
            request.method == "HEAD" || request.method == "TRACE" || request.method == "CONNECT";
        if (!refusedMethod && request.path.find_first_of("\r\n") != std::string::npos) {
            answer(errorReply(404), request, close);
            return;
        }
        // An order number is taken without a worker waiting for it: the counters' writer answers
        // once the transaction is on disk, and the reply goes back to this thread. As many may
        // wait as the workers and their queue take; beyond that, 503.
        if (const std::string code = m_server.routes().numberToTake(request.method, request.path);
            !code.empty()) {
            takeNumber(code, std::move(request), close);
            return;
        }
        // Only a GET reaches the routes; any other method is answered here, without a worker.
        if (request.method != "GET") {
            Reply reply = m_server.routes().handle(request.method, request.path, request.field("Host"));
            answer(std::move(reply), request, close);
            return;
        }
        // The work guard keeps the connection's thread running until the reply is back.
        const auto shared = std::make_shared<const HttpRequest>(std::move(request));
        auto job = [self = this->shared_from_this(), shared, close,
                    work = asio::make_work_guard(m_context.io)]() mutable {
            const HttpRequest& r = *shared;
            Reply reply = self->m_server.routes().handle(r.method, r.path, r.field("Host"));
            Connection& connection = *self;
            connection.answerFromWorker(std::move(self), std::move(reply), r, close);
        };
        if (!m_server.workers().tryPost(std::move(job))) {
            // Every worker busy and the queue full: turned away at once, no order number taken.
            // (A job that is refused is left as it was.)
            Reply busy = errorReply(503);
            busy.headers.emplace_back("Retry-After", "1");
            answer(std::move(busy), *shared, true);
        }
    }

    void takeNumber(const std::string& code, HttpRequest request, bool close) {
        const HttpLimits& limits = m_server.limits();
        const auto room =
            static_cast<std::size_t>(limits.threads) + static_cast<std::size_t>(limits.maxQueued);
        const auto shared = std::make_shared<const HttpRequest>(std::move(request));
        if (m_server.routes().numbersWaiting() >= room) {
            Reply busy = errorReply(503);
            busy.headers.emplace_back("Retry-After", "1");
            answer(std::move(busy), *shared, true);
            return;
        }
        // The work guard keeps the connection's thread running until the reply is back.
        auto whenTaken = [self = this->shared_from_this(), shared, close,
                          work = asio::make_work_guard(m_context.io)](CounterStore::Issue issue) mutable {
            Reply reply = Routes::orderNumberReply(issue);
            IoContext& context = self->m_context;
            asio::post(context.io, [self = std::move(self), shared = std::move(shared), close,
                                    reply = std::move(reply)]() mutable {
                self->answer(std::move(reply), *shared, close);
            });
        };
        if (!m_server.routes().takeNumber(code, std::move(whenTaken)))
            answer(errorReply(500), *shared, close); // the counters have stopped
    }

    // The reply of a worker goes back to the connection's own thread to be written; the worker
    // keeps no hold on the connection, which so always ends on that thread. Most replies fit the
    // socket's buffer, and a plain connection's reply goes out from the worker at once (nothing
    // else touches the connection while its request is served); the connection's thread writes
    // what is left, if anything, and goes on.
    void answerFromWorker(std::shared_ptr<Connection> self, Reply reply, const HttpRequest& request,
                          bool close) {
        Outgoing formatted = format(std::move(reply), request, close);
        if constexpr (kPlain<Stream>) {
            error_code ec;
            formatted.sent = m_stream.write_some(asio::buffer(formatted.bytes), ec);
            if (ec)
                formatted.sent = 0; // would block, or failed: the connection's thread finds out
        }
        asio::post(m_context.io, [self = std::move(self), formatted = std::move(formatted)]() mutable {
            self->send(std::move(formatted));
        });
    }

    void answer(Reply reply, const HttpRequest& request, bool close) {
        send(format(std::move(reply), request, close));
    }

    struct Outgoing {
        std::string bytes;
        bool close = false;
        std::size_t sent = 0; // already written
    };

    // The reply's bytes, and its log line.
    Outgoing format(Reply reply, const HttpRequest& request, bool close) {
        const int status = reply.status;
        close = close || endsConnection(status);
        ReplyFraming framing;
        framing.closeConnection = close;
        framing.headRequest = request.method == "HEAD";
        framing.keepAliveTimeoutSeconds = m_server.limits().keepAliveTimeoutSeconds;
        framing.keepAliveMaxRequests = m_server.limits().keepAliveMaxRequests;
        framing.acceptEncoding = request.field("Accept-Encoding");
        FormattedReply formatted = formatReply(std::move(reply), framing);
        log(request.method, request.target, status, formatted.bodyBytes, m_received);
        Outgoing out;
        // A client that waits to be told to go on hears it before the reply, as it always did,
        // also when its request came without a body.
        out.bytes =
            m_continuePending ? std::string(kContinueReply) + formatted.bytes : std::move(formatted.bytes);
        out.close = close;
        return out;
    }

    void log(std::string_view method, std::string_view target, int status, std::size_t bytes,
             Clock::time_point received) {
        RequestLogEntry entry;
        entry.remoteAddress = m_remoteAddress;
        entry.remotePort = m_remotePort;
        entry.method = method;
        entry.target = target;
        entry.status = status;
        entry.bytes = bytes;
        entry.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - received).count();
        writeLogLine(formatLogLine(entry, std::chrono::system_clock::now()));
    }

    void refuse(int status) {
        m_phase = Phase::Serving;
        disarmTimer();
        Reply reply = errorReply(status);
        if (status == 503)
            reply.headers.emplace_back("Retry-After", "1");
        ReplyFraming framing;
        framing.closeConnection = true;
        FormattedReply formatted = formatReply(std::move(reply), framing);
        log(m_reader.refusedMethod(), m_reader.refusedTarget(), status, formatted.bodyBytes, m_requestStart);
        send({std::move(formatted.bytes), true});
    }

    void send(Outgoing out) {
        if (m_phase == Phase::Closed)
            return;
        const bool close = out.close || m_closeAfterReply;
        write(std::move(out.bytes), out.sent, [close](Connection& self) {
            if (close)
                self.linger();
            else
                self.waitForRequest();
        });
    }

    // Writes the bytes; a client that takes none of them for the write time-out is cut off.
    template <typename Then> void write(std::string bytes, std::size_t sent, Then then) {
        if (sent >= bytes.size()) {
            m_phase = Phase::Serving;
            then(*this);
            return;
        }
        m_phase = Phase::Writing;
        m_out = std::move(bytes);
        m_outPos = sent;
        writeMore(then);
    }
    template <typename Then> void writeMore(Then then) {
        armTimer(std::chrono::seconds(m_server.limits().writeTimeoutSeconds));
        m_stream.async_write_some(
            asio::buffer(m_out.data() + m_outPos, m_out.size() - m_outPos),
            [self = this->shared_from_this(), then](const error_code& ec, std::size_t n) {
                if (ec || self->m_phase == Phase::Closed) {
                    self->close();
                    return;
                }
                self->m_outPos += n;
                if (self->m_outPos < self->m_out.size()) {
                    self->writeMore(then);
                    return;
                }
                self->disarmTimer();
                self->m_out.clear();
                self->m_out.shrink_to_fit();
                self->m_phase = Phase::Serving;
                then(*self);
            });
    }

    // After the last reply: the client is told nothing more comes, and what it still sends is
    // dropped for a moment before the connection closes.
    void linger() {
        m_phase = Phase::Lingering;
        armTimer(std::min<Clock::duration>(kLingerTime,
                                           std::chrono::seconds(m_server.limits().readTimeoutSeconds)));
        if constexpr (kPlain<Stream>) {
            error_code ec;
            m_stream.shutdown(tcp::socket::shutdown_send, ec);
            drain();
        } else {
            m_stream.async_shutdown([self = this->shared_from_this()](const error_code&) { self->close(); });
        }
    }
    void drain() {
        m_stream.async_wait(tcp::socket::wait_read, [self = this->shared_from_this()](const error_code& ec) {
            if (ec || self->m_phase == Phase::Closed) {
                self->close();
                return;
            }
            error_code readError;
            const std::size_t n = self->m_stream.read_some(asio::buffer(self->m_context.scratch), readError);
            self->m_drained += n;
            if ((readError && readError != asio::error::would_block && readError != asio::error::try_again) ||
                (!readError && n == 0) || self->m_drained > kLingerBytes) {
                self->close();
                return;
            }
            self->drain();
        });
    }

    void close() {
        if (m_phase == Phase::Closed)
            return;
        m_phase = Phase::Closed;
        disarmTimer();
        error_code ec;
        socket().close(ec);
        m_context.connections.erase(this);
    }

    HttpServer::Impl& m_server;
    IoContext& m_context;
    Stream m_stream;
    asio::steady_timer m_timer;
    unsigned m_timerGeneration = 0;
    Phase m_phase = Phase::Waiting;
    RequestReader m_reader;
    std::string m_in; // bytes read and not yet taken by the reader, from m_inPos
    std::size_t m_inPos = 0;
    std::string m_tlsBuffer;
    std::string m_out;
    std::size_t m_outPos = 0;
    std::size_t m_drained = 0;
    Clock::time_point m_requestStart;
    Clock::time_point m_requestDeadline;
    Clock::time_point m_received;
    int m_served = 0;
    bool m_continueSent = false;    // "100 Continue" went out for this request
    bool m_continuePending = false; // it goes out with the reply
    bool m_closeAfterReply = false;
    const std::string m_remoteAddress;
    const int m_remotePort;
};

} // namespace

HttpServer::Impl::Impl(const Routes& routes, const HttpLimits& limits, const std::optional<TlsFiles>& tls)
    : m_routes(routes)
    , m_limits(limits)
    , m_tls(tls)
    , m_contexts([] {
        std::vector<std::unique_ptr<IoContext>> contexts;
        for (unsigned i = 0; i < ioThreadCount(); ++i)
            contexts.push_back(std::make_unique<IoContext>());
        return contexts;
    }())
    , m_acceptor(m_contexts.front()->io)
    , m_acceptRetry(m_contexts.front()->io)
    , m_workers(static_cast<std::size_t>(limits.threads), static_cast<std::size_t>(limits.maxQueued))
    // Room for the listening socket, the database and the log beside the connections.
    , m_maxConnections(std::min(static_cast<std::size_t>(limits.maxConnections),
                                std::max<std::size_t>(openFileLimit(), 128) - 64)) {}

HttpServer::Impl::~Impl() = default;

bool HttpServer::Impl::bind(const std::string& host, int port, std::string& error) {
    if (m_tls) {
        m_ssl = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        std::string tlsError;
        if (!loadTlsFiles(*m_ssl->native_handle(), *m_tls, tlsError)) {
            error = tlsError.empty() ? "cannot set up TLS" : tlsError;
            return false;
        }
    }
    error_code ec;
    tcp::resolver resolver(m_contexts.front()->io);
    const auto endpoints = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, ec);
    for (const auto& entry : endpoints) {
        error_code bindError;
        m_acceptor.open(entry.endpoint().protocol(), bindError);
        if (!bindError)
            m_acceptor.set_option(tcp::acceptor::reuse_address(true), bindError);
        if (!bindError)
            m_acceptor.bind(entry.endpoint(), bindError);
        if (!bindError)
            m_acceptor.listen(asio::socket_base::max_listen_connections, bindError);
        if (!bindError) {
            m_port = m_acceptor.local_endpoint().port();
            return true;
        }
        m_acceptor.close(bindError);
    }
    error = "cannot listen on " + host + ":" + std::to_string(port);
    return false;
}

bool HttpServer::Impl::run() {
    if (!m_acceptor.is_open())
        return false;
    asio::post(m_contexts.front()->io, [this] { accept(); });
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < m_contexts.size(); ++i)
        threads.emplace_back([context = m_contexts[i].get()] { context->io.run(); });
    m_contexts.front()->io.run();
    for (auto& thread : threads)
        thread.join();
    return true;
}

void HttpServer::Impl::stop() {
    if (m_stopping.exchange(true))
        return;
    IoContext& first = *m_contexts.front();
    asio::post(first.io, [this] {
        error_code ec;
        m_acceptor.close(ec);
        m_acceptRetry.cancel();
    });
    for (auto& context : m_contexts) {
        asio::post(context->io, [context = context.get()] {
            // Closing one may end it and take it out of the set: go over a copy.
            const std::vector<ConnectionBase*> open(context->connections.begin(), context->connections.end());
            for (ConnectionBase* connection : open) {
                if (context->connections.count(connection) != 0)
                    connection->stopServing();
            }
            context->running.reset();
        });
    }
}

void HttpServer::Impl::accept() {
    if (m_stopping || !m_acceptor.is_open())
        return;
    if (m_open >= m_maxConnections) {
        // Full: the kernel's backlog holds the next ones until a connection ends.
        m_acceptPaused = true;
        return;
    }
    IoContext& context = *m_contexts[m_nextContext++ % m_contexts.size()];
    m_acceptor.async_accept(context.io, [this, &context](const error_code& ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || m_stopping)
            return;
        if (ec) {
            // Out of files, or a connection reset before it was taken: try again shortly.
            m_acceptRetry.expires_after(std::chrono::milliseconds(50));
            m_acceptRetry.async_wait([this](const error_code& waitError) {
                if (!waitError)
                    accept();
            });
            return;
        }
        error_code optionError;
        // Head and body go out in one write, but a pipelined reply may follow in another.
        socket.set_option(tcp::no_delay(true), optionError);
        error_code endpointError;
        const tcp::endpoint remote = socket.remote_endpoint(endpointError);
        ++m_open;
        asio::post(context.io, [this, &context, socket = std::move(socket), remote]() mutable {
            if (m_ssl)
                start(context, asio::ssl::stream<tcp::socket>(std::move(socket), *m_ssl), remote);
            else
                start(context, std::move(socket), remote);
        });
        accept();
    });
}

template <typename Stream>
void HttpServer::Impl::start(IoContext& context, Stream stream, const tcp::endpoint& remote) {
    std::make_shared<Connection<Stream>>(*this, context, std::move(stream), remote)->start();
}

void HttpServer::Impl::connectionEnded() {
    if (--m_open + 1 < m_maxConnections)
        return;
    asio::post(m_contexts.front()->io, [this] {
        if (m_acceptPaused && m_open < m_maxConnections) {
            m_acceptPaused = false;
            accept();
        }
    });
}

HttpServer::HttpServer(const Routes& routes, const HttpLimits& limits, const std::optional<TlsFiles>& tls)
    : m_impl(std::make_unique<Impl>(routes, limits, tls)) {}

HttpServer::~HttpServer() = default;

bool HttpServer::bind(const std::string& host, int port, std::string& error) {
    return m_impl->bind(host, port, error);
}

int HttpServer::port() const {
    return m_impl->m_port;
}

bool HttpServer::run() {
    return m_impl->run();
}

void HttpServer::stop() {
    m_impl->stop();
}

} // namespace velmora::service

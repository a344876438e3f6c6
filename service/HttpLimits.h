#pragma once

#include <cstddef>

namespace velmora::service {

// What one client may send or hold, and how much work may wait. Every value has a command-line
// option (see ServiceConfig.cpp); the defaults suit the order pad, whose requests are a short GET
// with a handful of headers.
//
// A connection costs a socket and a few hundred bytes while it only sends, waits or idles: its
// bytes are read as they come, and a request goes to a worker only once its head (and any body)
// is whole.
struct HttpLimits {
    // Worker threads; each serves one whole request at a time.
    int threads = 32;
    // Whole requests that find every worker busy wait for one, up to this many; beyond that they
    // are answered 503 with Retry-After at once. Nothing waits without bound.
    int maxQueued = 64;
    // A client that sends nothing (or takes nothing) for this long is cut off, in every read and
    // write of a request.
    int readTimeoutSeconds = 5;
    int writeTimeoutSeconds = 5;
    // A whole request (its head, and a body) must come within this many seconds of its first
    // byte, however slowly and steadily it trickles in.
    int requestTimeoutSeconds = 10;
    // A kept-alive connection serves at most this many requests, and is closed after this long
    // without the next one (or without a first one).
    int keepAliveMaxRequests = 100;
    int keepAliveTimeoutSeconds = 2;
    // The request target (path and query, as sent), the number of header fields and their total
    // size (names and values). Any single line of a request head over 8 KiB is refused as well.
    int maxUrlBytes = 2048;
    int maxHeaders = 50;
    int maxHeaderBytes = 8192;
    // Connections open at once; beyond that the service accepts no more until one closes (the
    // kernel's listen backlog holds the rest). Also kept below the process's limit of open files.
    int maxConnections = 10000;

    // The largest value each option takes (the smallest is 1).
    static constexpr int kMaxThreads = 1024;
    static constexpr int kMaxQueued = 100000;
    static constexpr int kMaxSeconds = 3600;
    static constexpr int kMaxKeepAliveRequests = 100000;
    static constexpr int kMaxUrlBytes = 8192; // the cap on any line of the head
    static constexpr int kMaxHeaders = 1000;
    static constexpr int kMaxHeaderBytes = 1 << 20;
    static constexpr int kMaxConnections = 1000000;

    // The longest line of a request head, its line end included: a longer request line is
    // refused with 414, a longer field line with 400.
    static constexpr std::size_t kMaxLineBytes = 8192;
};

// The most bytes a request's head may take on the wire under the limits: its request line, the
// header fields with their separators and line ends, and the empty line.
std::size_t headByteBudget(const HttpLimits& limits);

} // namespace velmora::service

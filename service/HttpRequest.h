#pragma once

#include "service/HttpLimits.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::service {

// One request as the service takes it off a connection.
struct HttpRequest {
    std::string method;
    std::string target; // as sent, without a fragment ("#...")
    std::string path;   // the target's path (before "?"), percent-decoded
    int version = 11;   // 10: HTTP/1.0, 11: HTTP/1.1
    std::vector<std::pair<std::string, std::string>> fields; // in order, values without blanks around
    std::string body;
    bool keepAlive = true; // the client lets the connection stay open after the reply

    // The first value of the field, its name compared without letter case; empty when there is
    // none.
    std::string_view field(std::string_view name) const;
};

// Reads requests off a connection's bytes under the limits, as they arrive. The head is scanned
// byte by byte as it comes in, so a request is refused as soon as it cannot be sound: a line end
// that is no CR LF, a line over 8 KiB, a head over its byte budget, a first byte that begins no
// method. Once the head is whole the HTTP library parses it; then the limits on target and
// fields apply, and a body, where the method takes one, is read up to its cap.
//
//     RequestReader reader(limits, 4096);
//     std::size_t used = reader.feed(bytes, size); // the rest of the bytes belong to a later request
//     if (reader.state() == RequestReader::State::Ready) serve(reader.request());
//     if (reader.state() == RequestReader::State::Refused) answer(reader.refusal());
//     reader.reset(); // for the next request on the connection
class RequestReader {
public:
    enum class State {
        Empty,   // no byte of a request yet
        Reading, // part of a request
        Ready,   // a whole request: request()
        Refused, // refusal() is the status to answer with; the connection then ends
    };

    RequestReader(const HttpLimits& limits, std::size_t maxBodyBytes);
    ~RequestReader();
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;

    // Takes bytes of the connection; returns how many it used (bytes after a whole or refused
    // request are left, and so are bytes of a body that the parser needs more of first).
    std::size_t feed(const char* data, std::size_t size);

    State state() const { return m_state; }
    const HttpRequest& request() const { return m_request; }
    HttpRequest takeRequest() { return std::move(m_request); }
    int refusal() const { return m_refusal; }
    // Once the head is accepted: the client waits for "100 Continue" before it sends a body.
    bool expectsContinue() const { return m_expectsContinue; }
    // The method and target as far as the head went, for the log line of a refused request.
    std::string_view refusedMethod() const { return m_request.method; }
    std::string_view refusedTarget() const { return m_request.target; }

    // Ready for the next request of the connection.
    void reset();

    // The methods the service knows; any other is refused with 400.
    static bool isKnownMethod(std::string_view method);
    // The methods whose request may carry a body (read, up to its cap, and answered 405).
    static bool takesBody(std::string_view method);

private:
    struct Parser;

    std::size_t scanHead(const char* data, std::size_t size);
    void parseHead();
    std::size_t feedBody(const char* data, std::size_t size);
    void refuse(int status);
    void noteRequestLine();
    void finish();

    const HttpLimits& m_limits;
    const std::size_t m_maxBodyBytes;
    const std::size_t m_headBudget;
    State m_state = State::Empty;
    int m_refusal = 0;
    bool m_expectsContinue = false;
    // The head as it comes in, and how far it is scanned.
    std::string m_head;
    std::size_t m_lineStart = 0;
    std::size_t m_lines = 0; // complete lines so far
    bool m_crBefore = false;
    bool m_methodDone = false;        // a blank after the method was seen on the first line
    std::unique_ptr<Parser> m_parser; // while a body comes in
    HttpRequest m_request;
};

// The target's path percent-decoded, as the service has always read it: "%XX" is the byte XX,
// "%uXXXX" the UTF-8 bytes of that character; a '%' that begins neither stays as it is, and '+'
// stays '+'.
std::string decodeTargetPath(std::string_view path);

// True when the field value holds a control character other than the tab, raw or written as
// "%XX" or "%uXXXX" (the service once read field values percent-decoded, and refused such a
// value then; it still does).
bool hasControlCharacter(std::string_view value);

} // namespace velmora::service

// The service's HTTP messages without a socket: requests read under the limits as their bytes
// come (whole, or a byte at a time: the outcome is the same), and replies made byte for byte as
// the service has always sent them, compressed for clients that take it.
#include "service/HttpReply.h"
#include "service/HttpRequest.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

namespace velmora::service {
namespace {

using State = RequestReader::State;

std::string fields(int count, int each) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string name = "X-F" + std::to_string(i);
        text += name + ": " + std::string(static_cast<std::size_t>(each) - name.size(), 'v') + "\r\n";
    }
    return text;
}

struct ReadCase {
    const char* name;
    std::string bytes;
    State state;
    int status = 0;        // for Refused
    std::string path = {}; // for Ready
    std::string body = {}; // for Ready
    bool keepAlive = true; // for Ready
    std::size_t used = 0;  // bytes taken; 0: all of them
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

enum class Feeding { Whole, ByteByByte };

class ReadingARequest : public ::testing::TestWithParam<std::tuple<ReadCase, Feeding>> {};

TEST_P(ReadingARequest, EndsAsTheLimitsSay) {
    const auto& [c, feeding] = GetParam();
    const HttpLimits limits;
    RequestReader reader(limits, 4096);
    std::size_t used = 0;
    if (feeding == Feeding::Whole) {
        // As a connection does: what the reader leaves is offered again with more bytes.
        while (used < c.bytes.size()) {
            const std::size_t n = reader.feed(c.bytes.data() + used, c.bytes.size() - used);
            used += n;
            if (n == 0 || reader.state() == State::Ready || reader.state() == State::Refused)
                break;
        }
    } else {
        std::string pending;
        for (std::size_t i = 0; i < c.bytes.size(); ++i) {
            if (reader.state() == State::Ready || reader.state() == State::Refused)
                break;
            pending += c.bytes[i];
            const std::size_t n = reader.feed(pending.data(), pending.size());
            used += n;
            pending.erase(0, n);
        }
    }
    ASSERT_EQ(reader.state(), c.state) << "refusal " << reader.refusal();
    if (c.state == State::Refused) {
        EXPECT_EQ(reader.refusal(), c.status);
    }
    if (c.state == State::Ready) {
        EXPECT_EQ(reader.request().path, c.path);
        EXPECT_EQ(reader.request().body, c.body);
        EXPECT_EQ(reader.request().keepAlive, c.keepAlive);
        EXPECT_EQ(used, c.used == 0 ? c.bytes.size() : c.used) << "what follows belongs to the next request";
    }
}

const std::string kGet = "GET /in1.html HTTP/1.1\r\nHost: x\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Requests, ReadingARequest,
    ::testing::Combine(
        ::testing::Values(
            ReadCase{"PlainGet", kGet, State::Ready, 0, "/in1.html"},
            ReadCase{"PathDecodedQueryAndFragmentLeft", "GET /st%61rt%u05D0.html?q=%2e#frag HTTP/1.1\r\n\r\n",
                     State::Ready, 0, "/start\xD7\x90.html"},
            ReadCase{"PipelinedRequestLeftForLater", kGet + kGet, State::Ready, 0, "/in1.html", "", true,
                     kGet.size()},
            ReadCase{"Http10EndsTheConnection", "GET / HTTP/1.0\r\n\r\n", State::Ready, 0, "/", "", false},
            ReadCase{"CloseInAnyLetterCase", "GET / HTTP/1.1\r\nConnection: Close\r\n\r\n", State::Ready, 0,
                     "/", "", false},
            ReadCase{"GetWithZeroLength", "GET / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", State::Ready, 0,
                     "/"},
            ReadCase{"PostWithItsBody", "POST /x HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcGET", State::Ready,
                     0, "/x", "abc", true, 42},
            ReadCase{"PostChunked",
                     "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
                     State::Ready, 0, "/x", "abc"},
            ReadCase{"HalfARequest", "GET /in1.html HTTP/1.1\r\nHost: x", State::Reading},
            ReadCase{"HalfABody", "POST /x HTTP/1.1\r\nContent-Length: 9\r\n\r\nabc", State::Reading},
            // Refused while the head comes in, before it is whole.
            ReadCase{"LineEndWithoutCr", "GET / HTTP/1.1\nHost: x\n\n", State::Refused, 400},
            ReadCase{"CrWithoutLineEnd", "GET / HTTP/1.1\rHost: x", State::Refused, 400},
            ReadCase{"EmptyLineFirst", "\r\nGET / HTTP/1.1\r\n\r\n", State::Refused, 400},
            ReadCase{"NoMethod", "\x16\x03\x01\x02\x00\x01", State::Refused, 400},
            ReadCase{"NulInTheHead", std::string("GET /a\0b HTTP/1.1\r\n\r\n", 21), State::Refused, 400},
            ReadCase{"EndlessRequestLine", "GET /" + std::string(9000, 'a'), State::Refused, 414},
            ReadCase{"FieldLineOver8KiB", "GET / HTTP/1.1\r\nX-Big: " + std::string(8200, 'b'),
                     State::Refused, 400},
            ReadCase{"EndlessFields", "GET / HTTP/1.1\r\n" + fields(2000, 10), State::Refused, 400},
            // Refused once the head is whole.
            ReadCase{"LowerCaseMethod", "get / HTTP/1.1\r\n\r\n", State::Refused, 400},
            ReadCase{"UnknownMethod", "FOO / HTTP/1.1\r\n\r\n", State::Refused, 400},
            ReadCase{"OtherVersion", "GET / HTTP/2.0\r\n\r\n", State::Refused, 400},
            ReadCase{"SpaceBeforeColon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", State::Refused, 400},
            ReadCase{"TargetOverLimit", "GET /?" + std::string(2047, 'q') + " HTTP/1.1\r\n\r\n",
                     State::Refused, 414},
            ReadCase{"TargetAtLimit", "GET /?" + std::string(2046, 'q') + " HTTP/1.1\r\n\r\n", State::Ready,
                     0, "/"},
            ReadCase{"FieldsOverCount", "GET / HTTP/1.1\r\n" + fields(51, 8) + "\r\n", State::Refused, 431},
            ReadCase{"FieldsAtCount", "GET / HTTP/1.1\r\n" + fields(50, 8) + "\r\n", State::Ready, 0, "/"},
            ReadCase{"FieldBytesOverLimit", "GET / HTTP/1.1\r\n" + fields(4, 2049) + "\r\n", State::Refused,
                     431},
            ReadCase{"ControlByteInValue", "GET / HTTP/1.1\r\nX-A: a\x01z\r\n\r\n", State::Refused, 400},
            ReadCase{"EncodedLineBreakInValue", "GET / HTTP/1.1\r\nX-A: a%0d%0aB: c\r\n\r\n", State::Refused,
                     400},
            ReadCase{"GetWithBody", "GET / HTTP/1.1\r\nContent-Length: 4\r\n\r\nabcd", State::Refused, 400},
            ReadCase{"GetChunked", "GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
                     State::Refused, 400},
            ReadCase{"TwoLengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
                     State::Refused, 400},
            ReadCase{"BodyOverCap", "POST / HTTP/1.1\r\nContent-Length: 4097\r\n\r\n", State::Refused, 413},
            ReadCase{"ChunkedBodyOverCap",
                     "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1001\r\n" +
                         std::string(4097, 'x') + "\r\n0\r\n\r\n",
                     State::Refused, 413}),
        ::testing::Values(Feeding::Whole, Feeding::ByteByByte)),
    [](const auto& c) {
        return std::string(std::get<0>(c.param).name) +
               (std::get<1>(c.param) == Feeding::Whole ? "_Whole" : "_ByteByByte");
    });

TEST(ReadingARequest, TheReaderGoesOnWithTheNextRequestAfterAReset) {
    const HttpLimits limits;
    RequestReader reader(limits, 4096);
    const std::string two = kGet + "GET /in3.html HTTP/1.1\r\nConnection: close\r\n\r\n";
    const std::size_t first = reader.feed(two.data(), two.size());
    ASSERT_EQ(reader.state(), State::Ready);
    reader.reset();
    EXPECT_EQ(reader.state(), State::Empty);
    EXPECT_EQ(reader.feed(two.data() + first, two.size() - first), two.size() - first);
    ASSERT_EQ(reader.state(), State::Ready);
    EXPECT_EQ(reader.request().path, "/in3.html");
    EXPECT_FALSE(reader.request().keepAlive);
}

TEST(ReadingARequest, ConfiguredLimitsHold) {
    HttpLimits limits;
    limits.maxUrlBytes = 10;
    limits.maxHeaders = 2;
    const std::pair<std::string, int> cases[] = {
        {"GET /123456789 HTTP/1.1\r\n\r\n", 0},
        {"GET /1234567890 HTTP/1.1\r\n\r\n", 414},
        {"GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\n\r\n", 0},
        {"GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\n\r\n", 431},
    };
    for (const auto& [bytes, status] : cases) {
        RequestReader reader(limits, 4096);
        reader.feed(bytes.data(), bytes.size());
        EXPECT_EQ(reader.refusal(), status) << bytes;
    }
}

TEST(TargetPath, IsDecodedAsTheServiceAlwaysDecodedIt) {
    EXPECT_EQ(decodeTargetPath("/%2e%2E/a%2Fb"), "/../a/b");
    EXPECT_EQ(decodeTargetPath("/%u002e%u05d0"), "/.\xD7\x90");
    EXPECT_EQ(decodeTargetPath("/a%zz%4"), "/a%zz%4") << "a '%' that begins no code stays";
    EXPECT_EQ(decodeTargetPath("/a+b%00"), std::string("/a+b\0", 5));
    EXPECT_EQ(decodeTargetPath("/%uD800x"), "/x") << "a surrogate is no character";
}

TEST(FieldValue, ControlCharactersAreFoundRawAndEncoded) {
    EXPECT_FALSE(hasControlCharacter("text/html; q=0.9\twith a tab"));
    EXPECT_FALSE(hasControlCharacter("100%25 sure, %41"));
    EXPECT_TRUE(hasControlCharacter(std::string("a\0b", 3)));
    EXPECT_TRUE(hasControlCharacter("a\x7f"));
    EXPECT_TRUE(hasControlCharacter("a%00"));
    EXPECT_TRUE(hasControlCharacter("a%0D%0Ab"));
    EXPECT_TRUE(hasControlCharacter("a%7f"));
    EXPECT_TRUE(hasControlCharacter("a%u000a"));
}

// ---------------------------------------------------------------------------------------------
// Replies

Reply textReply(std::string body) {
    Reply reply;
    reply.contentType = "text/plain; charset=windows-1255";
    reply.body = std::move(body);
    reply.headers.emplace_back("Cache-Control", "no-cache");
    return reply;
}

std::string gunzip(const std::string& data) {
    z_stream stream{};
    if (inflateInit2(&stream, 31) != Z_OK)
        return {};
    std::string out(1 << 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string("(not gzip)");
}

TEST(Reply, KeptAliveHasItsFieldsInTheOrderOfTheirNames) {
    const FormattedReply reply = formatReply(textReply("x/start.html#/#/#\r\n"), {});
    EXPECT_EQ(reply.bytes,
              "HTTP/1.1 200 OK\r\nCache-Control: no-cache\r\nContent-Length: 19\r\n"
              "Content-Type: text/plain; charset=windows-1255\r\nKeep-Alive: timeout=2, max=100\r\n"
              "\r\nx/start.html#/#/#\r\n");
    EXPECT_EQ(reply.bodyBytes, 19u);
}

TEST(Reply, ClosingSaysSoAndNothingOfKeepingAlive) {
    Reply busy = errorReply(503);
    busy.headers.emplace_back("Retry-After", "1");
    ReplyFraming framing;
    framing.closeConnection = true;
    EXPECT_EQ(
        formatReply(busy, framing).bytes,
        "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 25\r\n"
        "Content-Type: text/plain; charset=us-ascii\r\nRetry-After: 1\r\n\r\n503 Service Unavailable\r\n");
}

TEST(Reply, ToAHeadRequestHasNoBody) {
    Reply refused = errorReply(405);
    refused.headers.emplace_back("Allow", "GET");
    ReplyFraming framing;
    framing.headRequest = true;
    framing.keepAliveTimeoutSeconds = 7;
    framing.keepAliveMaxRequests = 3;
    EXPECT_EQ(
        formatReply(refused, framing).bytes,
        "HTTP/1.1 405 Method Not Allowed\r\nAccept-Ranges: bytes\r\nAllow: GET\r\nContent-Length: 24\r\n"
        "Content-Type: text/plain; charset=us-ascii\r\nKeep-Alive: timeout=7, max=3\r\n\r\n");
}

struct EncodingCase {
    const char* name;
    const char* acceptEncoding;
    const char* contentType;
    const char* coding; // empty: sent as it is
};

void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplyEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(ReplyEncoding, IsWhatTheClientTakes) {
    const std::string body(3000, 'a');
    Reply reply = textReply(body);
    reply.contentType = GetParam().contentType;
    ReplyFraming framing;
    framing.closeConnection = true;
    framing.acceptEncoding = GetParam().acceptEncoding;
    const FormattedReply formatted = formatReply(reply, framing);
    const std::string coding = GetParam().coding;
    const auto headEnd = formatted.bytes.find("\r\n\r\n");
    const std::string head = formatted.bytes.substr(0, headEnd);
    const std::string sent = formatted.bytes.substr(headEnd + 4);
    EXPECT_EQ(head.find("Content-Length: " + std::to_string(sent.size()) + "\r\n") != std::string::npos,
              true);
    EXPECT_EQ(formatted.bodyBytes, sent.size());
    if (coding.empty()) {
        EXPECT_EQ(head.find("Content-Encoding"), std::string::npos);
        EXPECT_EQ(sent, body);
    } else {
        EXPECT_NE(head.find("Content-Encoding: " + coding + "\r\n"), std::string::npos) << head;
        EXPECT_LT(sent.size(), body.size());
        if (coding == "gzip") {
            EXPECT_EQ(gunzip(sent), body);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clients, ReplyEncoding,
    ::testing::Values(EncodingCase{"None", "", "text/html; charset=windows-1255", ""},
                      EncodingCase{"Gzip", "gzip, deflate", "text/html; charset=windows-1255", "gzip"},
                      EncodingCase{"BrotliFirst", "gzip, deflate, br", "text/plain", "br"},
                      EncodingCase{"AnyLetterCase", "GZip", "text/css", "gzip"},
                      EncodingCase{"Refused", "gzip;q=0, br; q=0.0", "text/html", ""},
                      EncodingCase{"WeightedIn", "br;q=0, gzip;q=0.5", "text/html", "gzip"},
                      EncodingCase{"OnlyOthers", "deflate, identity", "text/html", ""},
                      EncodingCase{"PictureAsItIs", "gzip, br", "image/png", ""}),
    [](const auto& c) { return std::string(c.param.name); });

// The compressed bytes the service sent before, with the same coder settings, for the error
// reply body "400 Bad Request\r\n".
TEST(Reply, CompressedBytesAreTheServicesOwn) {
    const std::string body = "400 Bad Request\r\n";
    EXPECT_EQ(gzipCompressed(body), std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03"
                                                "310PpJLQ\x08J-,M-.\xe1\xe5\x02\x00\xa0#<I\x11\x00\x00\x00",
                                                37));
    EXPECT_EQ(brotliCompressed(body), std::string("\x0b\x08\x80"
                                                  "400 Bad Request\r\n\x03",
                                                  21));
}

} // namespace
} // namespace velmora::service

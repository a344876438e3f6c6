#include "data/ServerAddress.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using velmora::data::serverBaseUrl;

namespace {

// What a user may write for servers/primary or servers/fallback, and the base address the
// requests then start with.
struct AcceptedCase {
    const char* name;
    const char* written;
    const char* base;
};

void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << c.name << ": «" << c.written << "»";
}

class AcceptedServer : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedServer, givesTheBaseAddress) {
    const auto base = serverBaseUrl(QString::fromUtf8(GetParam().written));
    ASSERT_TRUE(base.ok()) << base.error().toStdString();
    EXPECT_EQ(base->toStdString(), GetParam().base);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AcceptedServer,
    ::testing::Values(
        AcceptedCase{"hostName", "orders.example.com", "http://orders.example.com"},
        AcceptedCase{"singleLabelHost", "localhost", "http://localhost"},
        AcceptedCase{"hostAndPort", "orders.example.com:8080", "http://orders.example.com:8080"},
        AcceptedCase{"ipv4AndPort", "127.0.0.1:8081", "http://127.0.0.1:8081"},
        AcceptedCase{"ipv6InBrackets", "[::1]", "http://[::1]"},
        AcceptedCase{"ipv6InBracketsAndPort", "[::1]:8081", "http://[::1]:8081"},
        AcceptedCase{"httpAddress", "http://orders.example.com", "http://orders.example.com"},
        AcceptedCase{"httpAddressWithSlash", "http://orders.example.com:8080/",
                     "http://orders.example.com:8080"},
        AcceptedCase{"httpsWithPathPrefix", "https://orders.example.com/velmora",
                     "https://orders.example.com/velmora"},
        AcceptedCase{"pathPrefixWithSlashes", "https://orders.example.com/a/velmora//",
                     "https://orders.example.com/a/velmora"},
        AcceptedCase{"hostWithPathPrefix", "orders.example.com:8080/velmora",
                     "http://orders.example.com:8080/velmora"},
        AcceptedCase{"httpsIpv6AndPort", "https://[2001:db8::7]:8443/v", "https://[2001:db8::7]:8443/v"},
        AcceptedCase{"upperCaseSchemeAndHost", "HTTPS://Orders.Example.COM/Velmora",
                     "https://orders.example.com/Velmora"},
        AcceptedCase{"blanksAround", "  orders.example.com:80 \t", "http://orders.example.com:80"},
        AcceptedCase{"blankInPathPrefix", "http://h/print shop", "http://h/print%20shop"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// What cannot be used, with a word of the reason the message gives.
struct RefusedCase {
    const char* name;
    const char* written;
    const char* reason; // part of the Hebrew reason
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name << ": «" << c.written << "»";
}

class RefusedServer : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedServer, saysWhatIsWrong) {
    const auto base = serverBaseUrl(QString::fromUtf8(GetParam().written));
    ASSERT_FALSE(base.ok()) << "accepted as " << base->toStdString();
    EXPECT_TRUE(base.error().contains(QString::fromUtf8(GetParam().reason))) << base.error().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RefusedServer,
    ::testing::Values(RefusedCase{"blank", "   ", "ריקה"},
                      RefusedCase{"otherScheme", "ftp://orders.example.com", "ftp://"},
                      RefusedCase{"schemeWithoutHost", "http://", "חסר שם השרת"},
                      RefusedCase{"portWithoutHost", ":8080", "חסר שם השרת"},
                      RefusedCase{"pathWithoutHost", "https:///velmora", "חסר שם השרת"},
                      RefusedCase{"portZero", "orders.example.com:0", "65535"},
                      RefusedCase{"portTooLarge", "orders.example.com:65536", "65535"},
                      RefusedCase{"portNotANumber", "orders.example.com:http", "65535"},
                      RefusedCase{"portEmpty", "orders.example.com:", "65535"},
                      RefusedCase{"ipv6WithoutBrackets", "::1:8081", "[::1]:8081"},
                      RefusedCase{"ipv6BracketNotClosed", "[::1:8081", "]"},
                      RefusedCase{"emptyBrackets", "[]:8081", "בתוך הסוגריים"},
                      RefusedCase{"userAndPassword", "http://dana:secret@orders.example.com", "סיסמה"},
                      RefusedCase{"query", "http://orders.example.com/v?x=1", "(?)"},
                      RefusedCase{"fragment", "orders.example.com#top", "(#)"},
                      RefusedCase{"blankInHost", "orders example.com", "רווח"},
                      RefusedCase{"notAHostName", "orders_ex%ample.com", "אינו שם של שרת"}),
    [](const auto& tc) { return std::string(tc.param.name); });

} // namespace

/*
 * Turns the service's command line into a ServiceConfig or a ConfigError, and builds the usage
 * text. The table of whole-number options ties each flag to an HttpLimits member through a member
 * pointer, with its upper bound and help text. Both usageText and parseArguments walk that table,
 * so a new limit needs only a new row. parseArguments reads flag and value pairs from left to
 * right, so a repeated flag keeps its last value. Required options are checked only after the
 * loop. A ConfigError with an empty message stands for a help request.
 */
#include "service/ServiceConfig.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace velmora::service {

namespace {

// The options that take a whole number, with their range and where the value goes.
struct NumberOption {
    const char* name;
    // The member pointer lets one loop read a default and write a parsed value for any row.
    int HttpLimits::*field;
    // Inclusive upper bound; the lower bound is 1 for every row.
    int max;
    const char* help;
};

// The rows appear in the usage text in this order.
constexpr NumberOption kNumberOptions[] = {
    {"--threads", &HttpLimits::threads, HttpLimits::kMaxThreads, "worker threads"},
    {"--max-queued", &HttpLimits::maxQueued, HttpLimits::kMaxQueued,
     "whole requests waiting for a busy worker; beyond that 503"},
    {"--read-timeout", &HttpLimits::readTimeoutSeconds, HttpLimits::kMaxSeconds,
     "seconds a client may send nothing while it sends a request"},
    {"--write-timeout", &HttpLimits::writeTimeoutSeconds, HttpLimits::kMaxSeconds,
     "seconds a client may take nothing while it gets a reply"},
    {"--request-timeout", &HttpLimits::requestTimeoutSeconds, HttpLimits::kMaxSeconds,
     "seconds a client may take to send a whole request"},
    {"--keep-alive-max", &HttpLimits::keepAliveMaxRequests, HttpLimits::kMaxKeepAliveRequests,
     "requests on one connection"},
    {"--keep-alive-timeout", &HttpLimits::keepAliveTimeoutSeconds, HttpLimits::kMaxSeconds,
     "seconds an idle connection is kept"},
    {"--max-url-bytes", &HttpLimits::maxUrlBytes, HttpLimits::kMaxUrlBytes,
     "request target length; beyond 414"},
    {"--max-headers", &HttpLimits::maxHeaders, HttpLimits::kMaxHeaders, "header fields; beyond 431"},
    {"--max-header-bytes", &HttpLimits::maxHeaderBytes, HttpLimits::kMaxHeaderBytes,
     "header names and values together; beyond 431"},
    {"--max-connections", &HttpLimits::maxConnections, HttpLimits::kMaxConnections,
     "connections open at once; beyond that none is taken until one ends"},
};

} // namespace

std::string usageText() {
    std::string text =
        "usage: velmora-service --listen ADDRESS:PORT --site DIR --db FILE|URL [OPTION N]...\n"
        "                       [--tls-cert FILE --tls-key FILE]\n"
        "       velmora-service --help | --version\n"
        "  --listen   address and port to listen on; port 0 picks a free port\n"
        "  --site     directory with shops.tsv, the address pages and the templates\n"
        "  --db       the order-number counters: an SQLite database file, or a PostgreSQL\n"
        "             database as postgresql://[USER[:PASSWORD]@][HOST][:PORT]/NAME[?...]\n"
        "             (several instances may share one file or database)\n"
        "  --tls-cert serve HTTPS with this certificate (PEM; the server's certificate first,\n"
        "             then any intermediate ones)\n"
        "  --tls-key  the certificate's private key (PEM, not encrypted); both or neither\n"
        "  -h, --help     show this text and end\n"
        "  -v, --version  show the service's version and end\n"
        "limits (whole numbers from 1):\n";
    // A default-constructed HttpLimits, so the text shows the defaults the server really starts
    // with.
    const HttpLimits defaults;
    for (const NumberOption& option : kNumberOptions) {
        std::string line = "  " + std::string(option.name);
        // Pads the name to column 24, with at least two spaces: "  --threads" has 11 characters
        // and grows to 24.
        line.resize(std::max<std::size_t>(line.size() + 2, 24), ' ');
        text += line + option.help + " (default " + std::to_string(defaults.*option.field) + ", at most " +
                std::to_string(option.max) + ")\n";
    }
    return text;
}

namespace {

// Accepts only an optional minus sign and digits that fill the whole text, so "12x", " 12" and
// "+12" all fail. An out-of-range number fails too. On "12x" the value is still set to 12 before
// false comes back.
bool parseInt(const std::string& text, int& value) {
    if (text.empty())
        return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end;
}

} // namespace

bool splitListenAddress(const std::string& text, std::string& host, int& port) {
    std::string hostPart;
    std::string portPart;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        // Fails when there is no closing bracket, nothing follows it, or no colon follows it.
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return false;
        hostPart = text.substr(1, close - 1);
        portPart = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string::npos)
            return false;
        hostPart = text.substr(0, colon);
        portPart = text.substr(colon + 1);
        // An IPv6 address without brackets would be ambiguous.
        if (hostPart.find(':') != std::string::npos)
            return false;
    }
    int value = 0;
    // An empty host fails, as in "[]:80" or ":80". Port 0 is allowed.
    if (hostPart.empty() || !parseInt(portPart, value) || value < 0 || value > 65535)
        return false;
    host = hostPart;
    port = value;
    return true;
}

std::variant<ServiceConfig, ConfigError> parseArguments(const std::vector<std::string>& args) {
    ServiceConfig config;
    bool haveListen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Returns early with an empty message. An argument consumed as another option's value is
        // never seen here.
        if (option == "--help" || option == "-h")
            return ConfigError{};
        const auto* number = std::find_if(std::begin(kNumberOptions), std::end(kNumberOptions),
                                          [&](const NumberOption& o) { return option == o.name; });
        const bool isNumber = number != std::end(kNumberOptions);
        if (option != "--listen" && option != "--site" && option != "--db" && !isNumber &&
            option != "--tls-cert" && option != "--tls-key")
            return ConfigError{"unknown argument: " + option};
        // Every known option takes a value, so a flag in the last position is an error.
        if (i + 1 >= args.size())
            return ConfigError{option + " needs a value"};
        // Whatever follows is taken as the value, even text that starts with "--".
        const std::string& value = args[++i];
        if (option == "--listen") {
            if (!splitListenAddress(value, config.host, config.port))
                return ConfigError{"--listen wants ADDRESS:PORT, got: " + value};
            haveListen = true;
        } else if (option == "--site") {
            config.siteDir = value;
        } else if (option == "--db") {
            config.database = value;
        } else if (option == "--tls-cert" || option == "--tls-key") {
            // Empty text is refused here because an empty path means "not given" in the
            // both-or-neither check below.
            if (value.empty())
                return ConfigError{option + " needs a file"};
            (option == "--tls-cert" ? config.tlsCert : config.tlsKey) = value;
        } else {
            // Parses straight into the limit. The error return stops any use of a partly written
            // value.
            int& field = config.limits.*number->field;
            if (!parseInt(value, field) || field < 1 || field > number->max)
                return ConfigError{option + " wants a number from 1 to " + std::to_string(number->max) +
                                   ", got: " + value};
        }
    }
    // Listening needs a flag of its own, because host and port have no empty state. Site and db
    // are checked by emptiness, so an empty value counts as missing.
    if (!haveListen)
        return ConfigError{"--listen is required"};
    if (config.siteDir.empty())
        return ConfigError{"--site is required"};
    if (config.database.empty())
        return ConfigError{"--db is required"};
    if (config.tlsCert.empty() != config.tlsKey.empty())
        return ConfigError{"--tls-cert and --tls-key go together: give both or neither"};
    return config;
}

} // namespace velmora::service

// What the service accepts to start with: its command line, its shop list, its site and its
// database; a fault in any of them stops it at start with a message naming the fault.
#include "TestPostgres.h"
#include "TestService.h"

#include "service/CounterDatabase.h"
#include "service/ServiceConfig.h"
#include "service/ShopCatalog.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using service::ShopCatalog;

// ---------------------------------------------------------------------------------------------
// Command line

struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    const char* error; // empty: accepted
};

void PrintTo(const ArgsCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLine : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLine, IsAcceptedOrRefusedWithAReason) {
    const ArgsCase& c = GetParam();
    const auto parsed = service::parseArguments(c.args);
    if (std::string(c.error).empty()) {
        ASSERT_TRUE(std::holds_alternative<service::ServiceConfig>(parsed))
            << std::get<service::ConfigError>(parsed).message;
    } else {
        ASSERT_TRUE(std::holds_alternative<service::ConfigError>(parsed));
        EXPECT_NE(std::get<service::ConfigError>(parsed).message.find(c.error), std::string::npos)
            << std::get<service::ConfigError>(parsed).message;
    }
}

const std::vector<std::string> kSiteAndDb = {"--site", "s", "--db", "d"};

std::vector<std::string> withListen(const std::string& listen) {
    std::vector<std::string> args = {"--listen", listen};
    args.insert(args.end(), kSiteAndDb.begin(), kSiteAndDb.end());
    return args;
}

std::vector<std::string> withLimit(const std::string& option, const std::string& value) {
    std::vector<std::string> args = withListen("127.0.0.1:0");
    args.insert(args.end(), {option, value});
    return args;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(
        ArgsCase{"LoopbackAnyPort", withListen("127.0.0.1:0"), ""},
        ArgsCase{"HostName", withListen("localhost:8080"), ""},
        ArgsCase{"AllAddresses", withListen("0.0.0.0:80"), ""},
        ArgsCase{"Ipv6InBrackets", withListen("[::1]:8080"), ""},
        ArgsCase{"NoPort", withListen("127.0.0.1"), "ADDRESS:PORT"},
        ArgsCase{"EmptyPort", withListen("127.0.0.1:"), "ADDRESS:PORT"},
        ArgsCase{"NoHost", withListen(":8080"), "ADDRESS:PORT"},
        ArgsCase{"PortTooLarge", withListen("127.0.0.1:65536"), "ADDRESS:PORT"},
        ArgsCase{"NegativePort", withListen("127.0.0.1:-1"), "ADDRESS:PORT"},
        ArgsCase{"PortNotANumber", withListen("127.0.0.1:http"), "ADDRESS:PORT"},
        ArgsCase{"Ipv6WithoutBrackets", withListen("::1:8080"), "ADDRESS:PORT"},
        ArgsCase{"NoListen", kSiteAndDb, "--listen is required"},
        ArgsCase{"NoSite", {"--listen", "127.0.0.1:0", "--db", "d"}, "--site is required"},
        ArgsCase{"NoDatabase", {"--listen", "127.0.0.1:0", "--site", "s"}, "--db is required"},
        ArgsCase{"MissingValue", {"--listen"}, "needs a value"},
        ArgsCase{"UnknownOption", {"--port", "80"}, "unknown argument: --port"},
        ArgsCase{
            "PostgresDatabase",
            {"--listen", "127.0.0.1:0", "--site", "s", "--db", "postgresql://velmora@db.example:5432/orders"},
            ""},
        ArgsCase{"ZeroThreads",
                 {"--listen", "127.0.0.1:0", "--site", "s", "--db", "d", "--threads", "0"},
                 "--threads"},
        ArgsCase{"EveryLimit",
                 {"--listen",
                  "127.0.0.1:0",
                  "--site",
                  "s",
                  "--db",
                  "d",
                  "--threads",
                  "8",
                  "--max-queued",
                  "16",
                  "--read-timeout",
                  "3",
                  "--write-timeout",
                  "4",
                  "--keep-alive-max",
                  "50",
                  "--keep-alive-timeout",
                  "1",
                  "--max-url-bytes",
                  "8192",
                  "--max-headers",
                  "20",
                  "--max-header-bytes",
                  "4096"},
                 ""},
        ArgsCase{"ZeroReadTimeout", withLimit("--read-timeout", "0"),
                 "--read-timeout wants a number from 1 to 3600, got: 0"},
        ArgsCase{"UrlLimitOverTheLibrarys", withLimit("--max-url-bytes", "8193"),
                 "--max-url-bytes wants a number from 1 to 8192"},
        ArgsCase{"LimitNotANumber", withLimit("--max-headers", "ten"), "--max-headers wants a number"},
        ArgsCase{"NegativeQueue", withLimit("--max-queued", "-1"), "--max-queued wants a number"}),
    [](const auto& c) { return std::string(c.param.name); });

// --help and --version, run as the program: they answer on stdout with exit status 0 wherever
// they stand, also beside options that would otherwise stop the service.
struct InformationCase {
    const char* name;
    QStringList args;
    const char* out; // the whole output for --version, its start for --help
    bool whole;
};

void PrintTo(const InformationCase& c, std::ostream* os) {
    *os << c.name;
}

class InformationOptions : public ::testing::TestWithParam<InformationCase> {};

TEST_P(InformationOptions, AnswerOnStdoutAndSucceed) {
    const InformationCase& c = GetParam();
    QProcess process;
    process.start(QStringLiteral(VELMORA_SERVICE_PROGRAM), c.args);
    ASSERT_TRUE(process.waitForFinished(30000)) << "the service did not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const std::string out = process.readAllStandardOutput().toStdString();
    if (c.whole)
        EXPECT_EQ(out, c.out);
    else
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
    EXPECT_EQ(process.readAllStandardError().toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Options, InformationOptions,
    ::testing::Values(
        InformationCase{"Version", {"--version"}, "velmora-service " VELMORA_PROJECT_VERSION "\n", true},
        InformationCase{"VersionShort", {"-v"}, "velmora-service " VELMORA_PROJECT_VERSION "\n", true},
        InformationCase{"VersionBesideABadLimit",
                        {"--threads", "0", "--version"},
                        "velmora-service " VELMORA_PROJECT_VERSION "\n",
                        true},
        InformationCase{"Help", {"--help"}, "usage: velmora-service --listen", false},
        InformationCase{"HelpShort", {"-h"}, "usage: velmora-service --listen", false},
        InformationCase{
            "HelpAfterABadAddress", {"--listen", "nowhere", "--help"}, "usage: velmora-service", false}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(InformationOptions, HelpNamesTheVersionOption) {
    EXPECT_NE(service::usageText().find("--version"), std::string::npos) << service::usageText();
}

// ---------------------------------------------------------------------------------------------
// Shop list

constexpr const char* kGoodLine =
    "101\tyes\t1001\tOr Copies\tJaffa St 97\tTel 02-6251234\torders@or.example\n";

TEST(ShopList, MakesOneDirectoryRecordPerShopAndEndsWithStars) {
    const auto parsed = ShopCatalog::parse(std::string("# comment line\n\n") + kGoodLine +
                                           "042\tno\t1\tNorth Print\t\t\t\r\n");
    ASSERT_TRUE(std::holds_alternative<ShopCatalog>(parsed)) << std::get<std::string>(parsed);
    const ShopCatalog& catalog = std::get<ShopCatalog>(parsed);
    EXPECT_EQ(catalog.directoryText(),
              "Or Copies - Jaffa St 97 kod101 Tel 02-6251234 EM:orders@or.example\r\n"
              "North Print kod042 EM:&nbsp;\r\n"
              "***\r\n");
    ASSERT_NE(catalog.find("042"), nullptr);
    EXPECT_FALSE(catalog.find("042")->served);
    EXPECT_EQ(catalog.find("42"), nullptr) << "codes are matched as the directory spells them";
}

struct ShopListCase {
    const char* name;
    const char* line;
    const char* error;
};

void PrintTo(const ShopListCase& c, std::ostream* os) {
    *os << c.name;
}

class BadShopList : public ::testing::TestWithParam<ShopListCase> {};

TEST_P(BadShopList, IsRefusedNamingTheLineAndTheFault) {
    const auto parsed = ShopCatalog::parse(std::string(kGoodLine) + GetParam().line + "\n");
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    const std::string& error = std::get<std::string>(parsed);
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadShopList,
    ::testing::Values(
        ShopListCase{"TooFewFields", "102\tyes\t1\tName\taddress\tdetails", "7 tab-separated fields"},
        ShopListCase{"CodeTooShort", "12\tyes\t1\tName\t\t\t", "three digits"},
        ShopListCase{"CodeNotDigits", "1a2\tyes\t1\tName\t\t\t", "three digits"},
        // The program compares codes as numbers: 101 twice would be one shop.
        ShopListCase{"SameCodeTwice", "101\tyes\t1\tOther\t\t\t", "same value"},
        ShopListCase{"ServedNeitherYesNorNo", "102\tmaybe\t1\tName\t\t\t", "yes or no"},
        ShopListCase{"FirstNumberZero", "102\tyes\t0\tName\t\t\t", "first order number"},
        ShopListCase{"FirstNumberNotANumber", "102\tyes\tone\tName\t\t\t", "first order number"},
        ShopListCase{"NoName", "102\tyes\t1\t\t\t\t", "no name"},
        ShopListCase{"CommaInName", "102\tyes\t1\tCohen, Print\t\t\t", "comma"},
        ShopListCase{"CommaInDetails", "102\tyes\t1\tName\t\tTel 1, 2\t", "comma"},
        ShopListCase{"QuoteInName", "102\tyes\t1\t\"Name\"\t\t\t", "double quote"},
        ShopListCase{"KodInAddress", "102\tyes\t1\tName\tkod street\t\t", "\"kod\""},
        ShopListCase{"EmMarkerInDetails", "102\tyes\t1\tName\t\tEM:x\t", "\"EM:\""},
        ShopListCase{"StarsInName", "102\tyes\t1\tBest***\t\t\t", "\"***\""},
        ShopListCase{"NbspAsEmail", "102\tyes\t1\tName\t\t\t&nbsp;", "\"&nb\""},
        ShopListCase{"EmailWithoutAt", "102\tyes\t1\tName\t\t\tnobody", "not an address"},
        ShopListCase{"EmailWithBlank", "102\tyes\t1\tName\t\t\ta b@c.example", "not an address"},
        ShopListCase{"ControlCharacter", "102\tyes\t1\tNa\x01me\t\t\t", "control character"}),
    [](const auto& c) { return std::string(c.param.name); });

// ---------------------------------------------------------------------------------------------
// A site or database the service cannot serve from: it does not start, and says why.

struct StartCase {
    const char* name;
    void (*spoil)(const QString& siteDir);
    const char* message;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

void replaceInShopList(const QString& siteDir, const QByteArray& from, const QByteArray& to) {
    QFile file(siteDir + "/shops.tsv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    ASSERT_TRUE(text.contains(from));
    text.replace(from, to);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

class BrokenSite : public ::testing::TestWithParam<StartCase> {};

TEST_P(BrokenSite, StopsTheServiceAtStart) {
    TestService::Options options;
    options.startNow = false;
    TestService service(options);
    GetParam().spoil(service.siteDir());
    EXPECT_FALSE(service.start());
    EXPECT_FALSE(service.isRunning());
    EXPECT_TRUE(service.errorString().contains(QLatin1String(GetParam().message)))
        << service.errorString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenSite,
    ::testing::Values(
        StartCase{"MissingShopList", [](const QString& site) { QFile::remove(site + "/shops.tsv"); },
                  "cannot read the shop list"},
        StartCase{"CommaInAShopName",
                  [](const QString& site) { replaceInShopList(site, "\t4201\t", "\t4201\tA, "); },
                  "shops.tsv: line 6: the name holds a comma"},
        StartCase{"ServedShopWithoutTemplate",
                  [](const QString& site) { QFile::remove(site + "/sb330.htm"); },
                  "shop 330 is served but the site has no template sb330.htm"},
        StartCase{"NoStartPageAddress", [](const QString& site) { QFile::remove(site + "/in1.html"); },
                  "the site has no in1.html"},
        StartCase{"NoSiteDirectory", [](const QString& site) { QDir(site).removeRecursively(); },
                  "does not exist"}),
    [](const auto& c) { return std::string(c.param.name); });

struct DatabaseCase {
    const char* name;
    // The --db value, made in a temporary directory of the test's.
    std::string (*make)(const QString& dir);
    const char* message;          // the start-up error holds it
    const char* hidden = nullptr; // ... and never this
};

void PrintTo(const DatabaseCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenDatabase : public ::testing::TestWithParam<DatabaseCase> {};

TEST_P(BrokenDatabase, StopsTheServiceAtStartNamingTheDatabase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string database = GetParam().make(dir.path());
    ASSERT_FALSE(database.empty());
    TestService::Options options;
    options.database = QString::fromStdString(database);
    TestService service(options);
    EXPECT_FALSE(service.isRunning());
    const std::string error = service.errorString().toStdString();
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    if (GetParam().hidden != nullptr) {
        EXPECT_EQ(error.find(GetParam().hidden), std::string::npos) << error;
    }
}

std::string notADatabaseFile(const QString& dir) {
    QFile file(dir + "/orders.sqlite");
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QByteArray(8192, 'x'));
    return file.fileName().toStdString();
}

std::string postgresDatabase(const std::string& name) {
    TestPostgres& server = TestPostgres::shared();
    EXPECT_TRUE(server.isRunning()) << server.errorString();
    return server.isRunning() ? server.socketUrl(name) : std::string();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenDatabase,
    ::testing::Values(
        DatabaseCase{"NotAnSqliteFile", notADatabaseFile, "/orders.sqlite"},
        DatabaseCase{"FolderMissing",
                     [](const QString& dir) { return dir.toStdString() + "/no/such/folder/orders.sqlite"; },
                     "/no/such/folder/orders.sqlite"},
        DatabaseCase{
            "NoPostgresServer",
            [](const QString& dir) { return "postgresql://velmora@/orders?host=" + dir.toStdString(); },
            "cannot connect to postgresql://velmora@/orders?host=/"},
        DatabaseCase{"PasswordNotShown",
                     [](const QString& dir) {
                         return "postgresql://velmora:Pass1234@/orders?host=" + dir.toStdString();
                     },
                     "cannot connect to postgresql://velmora@/orders?host=/", "Pass1234"},
        DatabaseCase{"NoSuchPostgresDatabase", [](const QString&) { return postgresDatabase("nosuch"); },
                     "database \"nosuch\" does not exist"}),
    [](const auto& c) { return std::string(c.param.name); });

// ---------------------------------------------------------------------------------------------
// Database locations: which are PostgreSQL URLs, and how messages show them.

struct LocationCase {
    const char* name;
    const char* location;
    bool postgres;
    const char* shown;
};

void PrintTo(const LocationCase& c, std::ostream* os) {
    *os << c.location;
}

class DatabaseLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(DatabaseLocation, IsAFileOrAUrlShownWithoutItsPassword) {
    EXPECT_EQ(service::isPostgresUrl(GetParam().location), GetParam().postgres);
    EXPECT_EQ(service::withoutPassword(GetParam().location), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Locations, DatabaseLocation,
    ::testing::Values(
        LocationCase{"File", "orders.sqlite", false, "orders.sqlite"},
        LocationCase{"FileNamedLikeTheServer", "/var/lib/velmora/postgresql.sqlite", false,
                     "/var/lib/velmora/postgresql.sqlite"},
        LocationCase{"Url", "postgresql://db.example/orders", true, "postgresql://db.example/orders"},
        LocationCase{"ShortScheme", "postgres://velmora@db.example:5433/orders", true,
                     "postgres://velmora@db.example:5433/orders"},
        LocationCase{"Password", "postgresql://velmora:secret@db.example/orders", true,
                     "postgresql://velmora@db.example/orders"},
        LocationCase{"PasswordWithAt", "postgresql://velmora:se@cret@db.example/orders", true,
                     "postgresql://velmora@db.example/orders"},
        LocationCase{"PasswordAndIpv6", "postgresql://velmora:secret@[::1]:5432/orders?sslmode=require", true,
                     "postgresql://velmora@[::1]:5432/orders?sslmode=require"},
        LocationCase{"PasswordParameter", "postgresql:///orders?host=/run/pg&password=secret&sslmode=disable",
                     true, "postgresql:///orders?host=/run/pg&password=***&sslmode=disable"},
        LocationCase{"PasswordParameterFirst", "postgresql://db.example/orders?password=secret", true,
                     "postgresql://db.example/orders?password=***"}),
    [](const auto& c) { return std::string(c.param.name); });

} // namespace
} // namespace velmora::test

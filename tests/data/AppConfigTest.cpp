/*
 * Tests how AppConfig builds its settings from the command line, the environment, an INI file and
 * per-user default folders, and how it saves them. Each test hands AppConfig::parse or
 * AppConfig::load an argument list and a QProcessEnvironment of its own, so the real environment
 * of the process never takes part. Most fixtures switch on QStandardPaths test mode, so default
 * locations never reach the user's folders. DefaultLocations instead points the XDG variables at a
 * temporary home and restores them and the application names afterwards. Parameterised tables give
 * each case a readable name through PrintTo and a name lambda.
 */
#include "data/AppConfig.h"
#include "data/FileIo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using velmora::data::AppConfig;

namespace {

// Base fixture: a fresh temporary folder per test, deleted with the fixture, and QStandardPaths in
// test mode for the test's whole run.
class AppConfigTest : public ::testing::Test {
protected:
    // Test mode makes Qt's standard locations point to test folders, so a default settings file or
    // data folder never comes from the user's real configuration.
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }
    void TearDown() override { QStandardPaths::setTestModeEnabled(false); }

    // Builds an absolute path inside the temporary folder, so expected values can be compared with
    // what AppConfig resolves.
    QString path(const QString& name) const { return m_tmp.path() + QLatin1Char('/') + name; }

    // An ASSERT failing here returns only from this helper, not from the calling test; the file is
    // closed when f goes out of scope, before the caller loads it.
    void writeIni(const QString& file, const QString& text) const {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    QTemporaryDir m_tmp;
};

// Where the data directory comes from, with the INI file named by --settings in every case.
struct DataDirCase {
    const char* name;
    // Which of the three sources of the data directory the case supplies; the settings file itself
    // always comes from --settings.
    bool option, environment, ini;
    const char* expected; // "option", "environment", "ini" or "default"
};

// gtest calls this to print the parameter in failure messages, so the case's name is shown rather
// than its raw bytes.
void PrintTo(const DataDirCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the base fixture with a parameter so the table cases get the path helpers and test mode.
class DataDirPrecedence : public AppConfigTest, public ::testing::WithParamInterface<DataDirCase> {};

TEST_P(DataDirPrecedence, optionBeatsEnvironmentBeatsIniBeatsDefault) {
    const DataDirCase& c = GetParam();
    const QString ini = path(QStringLiteral("velmora.ini"));
    if (c.ini)
        writeIni(ini, QStringLiteral("[paths]\ndataDir=%1\n").arg(path(QStringLiteral("from-ini"))));
    // The INI is always named by --settings, even when it is not written, so the default settings
    // file never takes part.
    QStringList args{QStringLiteral("velmora"), QStringLiteral("--settings"), ini};
    if (c.option)
        args << QStringLiteral("--data-dir") << path(QStringLiteral("from-option"));
    // An empty environment: only what the case inserts is seen, never a VELMORA_DATA_DIR of the
    // machine running the tests.
    QProcessEnvironment env;
    if (c.environment)
        env.insert(QStringLiteral("VELMORA_DATA_DIR"), path(QStringLiteral("from-environment")));

    const auto config = AppConfig::load(args, env);
    ASSERT_TRUE(config.ok()) << config.error().toStdString();
    // "default" maps to the cleaned default folder; any other value names the folder "from-" plus
    // that source, e.g. "environment" gives from-environment.
    const QString expected = QLatin1StringView(c.expected) == QLatin1StringView("default")
                                 ? QDir::cleanPath(AppConfig::defaultDataDir())
                                 : path(QStringLiteral("from-") + QLatin1StringView(c.expected));
    // Compared as std::string so a mismatch prints both paths in full.
    EXPECT_EQ(config->dataDir.toStdString(), expected.toStdString());
    EXPECT_EQ(config->settingsFile, ini);
}

// environment_over_ini, for example, writes the INI and sets the variable but gives no option, and
// expects from-environment. The lambda names each case by its name field, which must stay a valid
// test name.
INSTANTIATE_TEST_SUITE_P(Table, DataDirPrecedence,
                         ::testing::Values(DataDirCase{"all_given_option_wins", true, true, true, "option"},
                                           DataDirCase{"option_over_ini", true, false, true, "option"},
                                           DataDirCase{"environment_over_ini", false, true, true,
                                                       "environment"},
                                           DataDirCase{"ini_alone", false, false, true, "ini"},
                                           DataDirCase{"nothing_given", false, false, false, "default"}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// --settings beats VELMORA_SETTINGS, which beats the default file; parse alone fills in no data
// directory when neither option nor environment names one.
TEST_F(AppConfigTest, settingsFileFromOptionThenEnvironmentThenDefault) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("VELMORA_SETTINGS"), path(QStringLiteral("env.ini")));
    EXPECT_EQ(AppConfig::parse({"velmora", "--settings", path(QStringLiteral("opt.ini"))}, env)->settingsFile,
              path(QStringLiteral("opt.ini")));
    EXPECT_EQ(AppConfig::parse({"velmora"}, env)->settingsFile, path(QStringLiteral("env.ini")));
    const auto fallback = AppConfig::parse({"velmora"}, QProcessEnvironment());
    EXPECT_EQ(fallback->settingsFile, QDir::cleanPath(AppConfig::defaultSettingsFile()));
    EXPECT_TRUE(fallback->settingsFile.endsWith(QStringLiteral("/velmora.ini")));
    EXPECT_TRUE(fallback->dataDir.isEmpty());
}

// Both --data-dir=value and --data-dir value are taken; a relative value is made absolute against
// the current working directory and cleaned.
TEST_F(AppConfigTest, equalsFormOfOptionsAndRelativePathsAreAccepted) {
    const auto sources = AppConfig::parse({"velmora", "--data-dir=rel/data"}, QProcessEnvironment());
    ASSERT_TRUE(sources.ok());
    EXPECT_EQ(sources->dataDir,
              QDir::cleanPath(QDir::current().absoluteFilePath(QStringLiteral("rel/data"))));
}

// A settings file that does not exist is neither an error nor a warning: every value takes its
// default.
TEST_F(AppConfigTest, missingIniGivesDefaults) {
    const auto config = AppConfig::load({"velmora", "--settings", path(QStringLiteral("none.ini"))}, {});
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config->primaryServer, QLatin1StringView(AppConfig::kDefaultPrimaryServer));
    EXPECT_EQ(config->fallbackServer, QLatin1StringView(AppConfig::kDefaultFallbackServer));
    EXPECT_TRUE(config->viewer.isEmpty());
    EXPECT_EQ(config->requestTimeoutMs, AppConfig::kDefaultTimeoutMs);
    EXPECT_EQ(config->maxBodyBytes, AppConfig::kDefaultMaxBodyBytes);
    EXPECT_TRUE(config->warnings.isEmpty());
}

TEST_F(AppConfigTest, iniValuesAreReadAndRelativeDataDirIsTakenFromTheIniFolder) {
    const QString ini = path(QStringLiteral("conf/velmora.ini"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("conf"))));
    writeIni(ini, QStringLiteral("[paths]\ndataDir=../orders\n"
                                 "[servers]\nprimary=orders.example.com\nfallback=[::1]:8081\n"
                                 "[viewer]\nprogram=/usr/bin/firefox\n"
                                 "[network]\ntimeoutMs=5000\nmaxBodyBytes=1000\n"));
    const auto config = AppConfig::load({"velmora", "--settings", ini}, {});
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config->dataDir, path(QStringLiteral("orders")));
    EXPECT_EQ(config->primaryServer, QStringLiteral("http://orders.example.com"));
    EXPECT_EQ(config->fallbackServer, QStringLiteral("http://[::1]:8081"));
    EXPECT_EQ(config->viewer, QStringLiteral("/usr/bin/firefox"));
    EXPECT_EQ(config->requestTimeoutMs, 5000);
    EXPECT_EQ(config->maxBodyBytes, 1000);
    EXPECT_TRUE(config->warnings.isEmpty());
}

// A relative trustedCertificates path is resolved against the INI folder, and saving to a
// different folder must not change the absolute path read back.
TEST_F(AppConfigTest, trustedCertificatesFileIsTakenFromTheIniFolderAndKeptWhenSaved) {
    const QString ini = path(QStringLiteral("conf/velmora.ini"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("conf"))));
    writeIni(ini, QStringLiteral("[network]\ntrustedCertificates=certs/orders-ca.pem\n"));
    auto config = AppConfig::load({"velmora", "--settings", ini}, {});
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config->trustedCertificates, path(QStringLiteral("conf/certs/orders-ca.pem")));
    EXPECT_TRUE(config->warnings.isEmpty());

    // A copy is saved so the original stays for the comparison after reloading.
    AppConfig copy = config.value();
    copy.settingsFile = path(QStringLiteral("elsewhere/velmora.ini"));
    ASSERT_TRUE(copy.save().ok());
    const auto reread = AppConfig::load({"velmora", "--settings", copy.settingsFile}, {});
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(reread->trustedCertificates, config->trustedCertificates);

    const auto none = AppConfig::load({"velmora", "--settings", path(QStringLiteral("none.ini"))}, {});
    ASSERT_TRUE(none.ok());
    // With no INI, no extra certificate file is set.
    EXPECT_TRUE(none->trustedCertificates.isEmpty()) << "only the system's certificates by default";
}

// A server that cannot be used is named with its setting and file, and the program has no such
// server: no stand-in address is put in its place.
TEST_F(AppConfigTest, unusableServerIsReportedAndLeftOut) {
    const QString ini = path(QStringLiteral("bad.ini"));
    writeIni(ini, QStringLiteral("[servers]\nprimary=ftp://orders.example.com\nfallback=host:99999\n"));
    const auto config = AppConfig::load({"velmora", "--settings", ini}, {});
    ASSERT_TRUE(config.ok());
    EXPECT_TRUE(config->primaryServer.isEmpty());
    EXPECT_TRUE(config->fallbackServer.isEmpty());
    ASSERT_EQ(config->warnings.size(), 2);
    const QString& primary = config->warnings.at(0);
    EXPECT_TRUE(primary.contains(QStringLiteral("ftp://orders.example.com"))) << primary.toStdString();
    EXPECT_TRUE(primary.contains(QStringLiteral("servers/primary"))) << primary.toStdString();
    EXPECT_TRUE(primary.contains(QDir::toNativeSeparators(ini))) << primary.toStdString();
    EXPECT_TRUE(primary.contains(QStringLiteral(u"השרת הראשי"))) << primary.toStdString();
    // The warning must not suggest localhost in place of the rejected address.
    EXPECT_FALSE(primary.contains(QStringLiteral("localhost"))) << primary.toStdString();
    const QString& fallback = config->warnings.at(1);
    EXPECT_TRUE(fallback.contains(QStringLiteral("servers/fallback"))) << fallback.toStdString();
    EXPECT_TRUE(fallback.contains(QStringLiteral("99999"))) << fallback.toStdString();
    EXPECT_TRUE(fallback.contains(QStringLiteral(u"שרת הגיבוי"))) << fallback.toStdString();
}

// A key that is not there is the default server; a key written empty is no server at all.
TEST_F(AppConfigTest, missingServerKeyIsTheDefaultAndAnEmptyOneIsNoServer) {
    // fallback is present but empty, so it becomes no server without a warning; primary is absent,
    // so it keeps the default.
    const QString ini = path(QStringLiteral("one.ini"));
    writeIni(ini, QStringLiteral("[servers]\nfallback=\n"));
    const auto config = AppConfig::load({"velmora", "--settings", ini}, {});
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config->primaryServer, QLatin1StringView(AppConfig::kDefaultPrimaryServer));
    EXPECT_TRUE(config->fallbackServer.isEmpty());
    EXPECT_TRUE(config->warnings.isEmpty());
}

// "soon" is not a number and -5 is negative; each value takes its default with its own warning,
// the timeout's first, naming the bad value and the file.
TEST_F(AppConfigTest, unusableNetworkValuesFallBackToDefaultsWithAWarningEach) {
    const QString ini = path(QStringLiteral("bad.ini"));
    writeIni(ini, QStringLiteral("[network]\ntimeoutMs=soon\nmaxBodyBytes=-5\n"));
    const auto config = AppConfig::load({"velmora", "--settings", ini}, {});
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config->requestTimeoutMs, AppConfig::kDefaultTimeoutMs);
    EXPECT_EQ(config->maxBodyBytes, AppConfig::kDefaultMaxBodyBytes);
    ASSERT_EQ(config->warnings.size(), 2);
    EXPECT_TRUE(config->warnings.first().contains(QStringLiteral("soon")));
    EXPECT_TRUE(config->warnings.first().contains(QStringLiteral("bad.ini")));
}

// What a settings file holds, and whether the program can read settings from it at all.
struct SettingsContentCase {
    const char* name;
    // Written to the settings file byte for byte.
    QByteArray bytes;
    bool readable; // false: a warning naming the file, no servers, every other value its default
};

void PrintTo(const SettingsContentCase& c, std::ostream* os) {
    *os << c.name;
}

// Fixed seed, so every run writes the same bytes and a failure can be repeated. Each byte is the
// top eight bits of a 32-bit linear congruential step.
QByteArray randomBytes(int size) {
    QByteArray bytes(size, '\0');
    quint32 state = 20261211;
    for (char& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<char>(state >> 24);
    }
    return bytes;
}

// The INI text as Notepad stores it when asked for "Unicode": UTF-16 with its byte-order mark.
QByteArray utf16(const QString& text) {
    // FF FE marks little-endian UTF-16; each code unit is then stored low byte first, e.g. '['
    // (U+005B) as 5B 00.
    QByteArray bytes("\xff\xfe", 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xff));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

class SettingsContent : public AppConfigTest, public ::testing::WithParamInterface<SettingsContentCase> {};

// In every case the timeout and data folder stay at their defaults. A readable file gives the
// default servers and no warning. An unreadable one gives no servers and exactly one warning
// naming the file, in Hebrew, without proposing localhost.
TEST_P(SettingsContent, aFileThatIsNoSettingsIsNamedAndGivesNoServer) {
    const SettingsContentCase& c = GetParam();
    const QString ini = path(QStringLiteral("velmora.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(c.bytes), c.bytes.size());
    }
    const auto config = AppConfig::load({"velmora", "--settings", ini}, {});
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config->requestTimeoutMs, AppConfig::kDefaultTimeoutMs);
    EXPECT_EQ(config->dataDir, QDir::cleanPath(AppConfig::defaultDataDir()));
    if (c.readable) {
        EXPECT_TRUE(config->warnings.isEmpty()) << config->warnings.join(u'\n').toStdString();
        EXPECT_EQ(config->primaryServer, QLatin1StringView(AppConfig::kDefaultPrimaryServer));
        EXPECT_EQ(config->fallbackServer, QLatin1StringView(AppConfig::kDefaultFallbackServer));
        return;
    }
    EXPECT_TRUE(config->primaryServer.isEmpty()) << config->primaryServer.toStdString();
    EXPECT_TRUE(config->fallbackServer.isEmpty()) << config->fallbackServer.toStdString();
    ASSERT_EQ(config->warnings.size(), 1);
    const QString& warning = config->warnings.first();
    EXPECT_TRUE(warning.contains(QDir::toNativeSeparators(ini))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral(u"קובץ ההגדרות"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral(u"השרת הראשי"))) << warning.toStdString();
    EXPECT_FALSE(warning.contains(QStringLiteral("localhost"))) << warning.toStdString();
}

// utf16_text holds valid settings yet counts as unreadable, as does a misspelt [server] section.
// An empty file and one with only comments and an empty [servers] section are readable.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsContent,
    ::testing::Values(
        SettingsContentCase{"random_bytes", randomBytes(4096), false},
        SettingsContentCase{"utf16_text",
                            utf16(QStringLiteral("[servers]\r\nprimary=orders.example.com\r\n")), false},
        SettingsContentCase{"a_letter", QStringLiteral(u"שלום רב,\nמצורפת רשימת ההדפסות.\n").toUtf8(), false},
        SettingsContentCase{"another_programs_settings", "[Desktop Entry]\nType=Application\nExec=velmora\n",
                            false},
        SettingsContentCase{"shell_variables", "VELMORA_SERVICE_LISTEN=0.0.0.0:8080\n", false},
        SettingsContentCase{"misspelt_section", "[server]\nprimary=orders.example.com\n", false},
        SettingsContentCase{"huge_file", QByteArray(2 * 1024 * 1024, '\0'), false},
        SettingsContentCase{"empty_file", "", true},
        SettingsContentCase{"comments_only", "; velmora settings\n# to be filled in\n\n[servers]\n", true},
        SettingsContentCase{"one_setting", "[network]\ntimeoutMs=15000\n", true}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A folder at the settings path is reported like an unreadable file: one warning naming it and no
// servers.
TEST_F(AppConfigTest, aFolderWhereTheSettingsFileShouldBeIsNamedAndGivesNoServer) {
    const QString ini = path(QStringLiteral("velmora.ini"));
    ASSERT_TRUE(QDir().mkpath(ini));
    const auto config = AppConfig::load({"velmora", "--settings", ini}, {});
    ASSERT_TRUE(config.ok());
    EXPECT_TRUE(config->primaryServer.isEmpty());
    EXPECT_TRUE(config->fallbackServer.isEmpty());
    ASSERT_EQ(config->warnings.size(), 1);
    EXPECT_TRUE(config->warnings.first().contains(QDir::toNativeSeparators(ini)))
        << config->warnings.first().toStdString();
}

// The default settings file and data folder lie in one folder "velmora" of the user's
// configuration and data folders; the doubled folders of earlier versions are used where only
// they exist.
struct DefaultLocationCase {
    const char* name;
    // Which of the four locations exist before load runs.
    bool earlierSettings, currentSettings, earlierData, currentData;
    // Which location load must choose, settings and data each decided on its own.
    bool expectEarlierSettings, expectEarlierData;
};

void PrintTo(const DefaultLocationCase& c, std::ostream* os) {
    *os << c.name;
}

// Does not derive from AppConfigTest: test mode is switched off so the XDG variables set here
// decide Qt's standard locations.
class DefaultLocations : public ::testing::TestWithParam<DefaultLocationCase> {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(false);
        // The application and organisation names feed Qt's per-application locations; the
        // originals are restored in TearDown so later tests see them unchanged.
        m_names = {QCoreApplication::applicationName(), QCoreApplication::organizationName()};
        QCoreApplication::setApplicationName(QStringLiteral("velmora"));
        QCoreApplication::setOrganizationName(QStringLiteral("velmora"));
        // Whether each variable was set is kept as well as its value, so TearDown can unset one
        // that was absent instead of leaving it set to empty.
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            m_saved.append({variable, qgetenv(variable), qEnvironmentVariableIsSet(variable)});
        }
        // Both XDG roots are moved into the temporary home, so nothing of the user's real
        // configuration is read or written.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data()));
    }
    void TearDown() override {
        for (const Saved& saved : m_saved) {
            if (saved.set)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
        QCoreApplication::setApplicationName(m_names.value(0));
        QCoreApplication::setOrganizationName(m_names.value(1));
    }

    QString config() const { return m_home.filePath(QStringLiteral("config")); }
    QString data() const { return m_home.filePath(QStringLiteral("share")); }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QTemporaryDir m_home;
    QStringList m_names;
    QList<Saved> m_saved;
};

TEST_P(DefaultLocations, currentFolderUnlessOnlyTheEarlierOneExists) {
    const DefaultLocationCase& c = GetParam();
    const QString currentIni = config() + QStringLiteral("/velmora/velmora.ini");
    const QString earlierIni = config() + QStringLiteral("/velmora/velmora/velmora.ini");
    const QString currentData = data() + QStringLiteral("/velmora/data");
    const QString earlierData = data() + QStringLiteral("/velmora/velmora/data");
    // An ASSERT failing inside this lambda returns only from the lambda; the file is closed when f
    // goes out of scope.
    const auto makeFile = [](const QString& file, const QByteArray& text) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    if (c.earlierSettings)
        makeFile(earlierIni, "[servers]\nprimary=earlier.example.com\n");
    if (c.currentSettings)
        makeFile(currentIni, "[servers]\nprimary=current.example.com\n");
    if (c.earlierData) {
        ASSERT_TRUE(QDir().mkpath(earlierData));
    }
    if (c.currentData) {
        ASSERT_TRUE(QDir().mkpath(currentData));
    }

    // The process environment carries the XDG variables for Qt, while the empty
    // QProcessEnvironment keeps any VELMORA_ variables out of load.
    const auto config = AppConfig::load({"velmora"}, QProcessEnvironment());
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config->settingsFile.toStdString(),
              (c.expectEarlierSettings ? earlierIni : currentIni).toStdString());
    EXPECT_EQ(config->dataDir.toStdString(), (c.expectEarlierData ? earlierData : currentData).toStdString());
    EXPECT_TRUE(config->warnings.isEmpty()) << config->warnings.join(u'\n').toStdString();
    // Only checked when some INI exists; otherwise the primary server is simply the default.
    if (c.earlierSettings || c.currentSettings) {
        EXPECT_EQ(config->primaryServer, c.expectEarlierSettings
                                             ? QStringLiteral("http://earlier.example.com")
                                             : QStringLiteral("http://current.example.com"));
    }
    // Nothing is moved or made: the earlier folders keep their files, no new folder appears.
    EXPECT_EQ(QFileInfo::exists(earlierIni), c.earlierSettings);
    EXPECT_EQ(QFileInfo::exists(currentIni), c.currentSettings);
    EXPECT_EQ(QFileInfo::exists(earlierData), c.earlierData);
    EXPECT_EQ(QFileInfo::exists(currentData), c.currentData);
    // The usage text names the settings file actually chosen, in native separators.
    EXPECT_TRUE(AppConfig::usage().contains(QDir::toNativeSeparators(config->settingsFile)));
}

// earlier_settings_current_data, for example, takes the INI from the doubled velmora/velmora
// folder and the data from the current folder, since each is chosen by what exists on its own.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultLocations,
    ::testing::Values(
        DefaultLocationCase{"new_user", false, false, false, false, false, false},
        DefaultLocationCase{"earlier_version_only", true, false, true, false, true, true},
        DefaultLocationCase{"both_the_current_wins", true, true, true, true, false, false},
        DefaultLocationCase{"current_only", false, true, false, true, false, false},
        DefaultLocationCase{"earlier_settings_current_data", true, false, false, true, true, false},
        DefaultLocationCase{"current_settings_earlier_data", false, true, true, false, false, true}),
    [](const auto& tc) { return std::string(tc.param.name); });

struct BadArgumentsCase {
    const char* name;
    QStringList arguments;
};

void PrintTo(const BadArgumentsCase& c, std::ostream* os) {
    *os << c.name;
}

class BadArguments : public ::testing::TestWithParam<BadArgumentsCase> {};

// Every case must be refused by parse with the Hebrew command-line error text.
TEST_P(BadArguments, areAnErrorInHebrew) {
    const auto sources = AppConfig::parse(GetParam().arguments, QProcessEnvironment());
    ASSERT_FALSE(sources.ok());
    EXPECT_TRUE(sources.error().contains(QStringLiteral(u"שגיאה בשורת הפקודה")))
        << sources.error().toStdString();
}

// --settings= counts as an option without a value, like --data-dir at the end of the arguments.
INSTANTIATE_TEST_SUITE_P(Table, BadArguments,
                         ::testing::Values(BadArgumentsCase{"unknown_option", {"velmora", "--colour", "red"}},
                                           BadArgumentsCase{"option_without_value",
                                                            {"velmora", "--data-dir"}},
                                           BadArgumentsCase{"empty_value", {"velmora", "--settings="}},
                                           BadArgumentsCase{"stray_argument", {"velmora", "extra"}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(AppConfigTest, savedConfigurationLoadsBackTheSame) {
    AppConfig config =
        AppConfig::load({"velmora", "--settings", path(QStringLiteral("new/velmora.ini"))}, {}).value();
    config.dataDir = path(QStringLiteral("d"));
    config.primaryServer = QStringLiteral("https://a.example:8000/orders");
    config.viewer = QStringLiteral("/opt/viewer");
    config.requestTimeoutMs = 1234;
    ASSERT_TRUE(config.save().ok());
    const AppConfig again = AppConfig::load({"velmora", "--settings", config.settingsFile}, {}).value();
    EXPECT_EQ(again.dataDir, config.dataDir);
    EXPECT_EQ(again.primaryServer, config.primaryServer);
    EXPECT_EQ(again.fallbackServer, config.fallbackServer);
    EXPECT_EQ(again.viewer, config.viewer);
    EXPECT_EQ(again.requestTimeoutMs, 1234);
    EXPECT_EQ(again.maxBodyBytes, config.maxBodyBytes);

    // A save that cannot be written whole (a full disk) leaves the file as it was.
    QFile file(config.settingsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    config.viewer = QStringLiteral("/opt/other-viewer");
    {
        // While this guard lives, writes to velmora.ini fail as on a full disk; the block ends it
        // before the file is read back.
        const velmora::data::WriteFailureForTesting fullDisk(QStringLiteral("velmora.ini"), 10);
        const velmora::Status failed = config.save();
        ASSERT_FALSE(failed.ok());
        EXPECT_TRUE(failed.error().contains(QStringLiteral("velmora.ini"))) << failed.error().toStdString();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The failed save must leave the earlier file byte for byte, not truncated or half rewritten.
    EXPECT_EQ(file.readAll(), saved);
}

} // namespace

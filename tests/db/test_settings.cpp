/*
 * Checks how the program reads its settings: the connection from properity.xml, and the default
 * password, lock-wait limit and debit code rule from hoseikyu.ini. Most tests write these files
 * into a temporary program folder, call the loader and then compare the shared settings it fills,
 * so the files must be in place before the load. An XML entry that cannot be found takes its
 * default, and for the password that default comes from the ini. The last test covers how folder
 * and file names are joined.
 */
#include <gtest/gtest.h>

#include "program_folder.h"
#include "scripted_platform.h"
#include "db/settings.h"

namespace {

const char kIniPassword[] = "from-the-ini";

// What a load yields when the XML supplies nothing. The password is the only field here that
// depends on a file: it is the one SetUp writes to the ini.
DbSettings defaults() {
  DbSettings s;
  s.DsnName = "horo5";
  s.Server = "127.0.0.1";
  s.Path = "C:\\Program Files\\horo4.5\\data\\horo.fdb";
  s.UserName = "sysdba";
  s.Password = kIniPassword;
  s.CharSet = "SJIS_0208";
  s.Port = "3050";
  return s;
}

// Compares the seven connection fields one by one, so a failure names the field. FirebirdRoot is
// left out; it comes from the platform's registry answer and is checked separately.
void expectSettings(const DbSettings& expected) {
  const DbSettings& s = dbSettings();
  EXPECT_EQ(s.DsnName, expected.DsnName);
  EXPECT_EQ(s.Server, expected.Server);
  EXPECT_EQ(s.Path, expected.Path);
  EXPECT_EQ(s.UserName, expected.UserName);
  EXPECT_EQ(s.Password, expected.Password);
  EXPECT_EQ(s.CharSet, expected.CharSet);
  EXPECT_EQ(s.Port, expected.Port);
}

QByteArray dbConfig(const QByteArray& properties) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><database>" + properties +
         "</database></config>\n";
}

class Settings : public ::testing::Test {
 protected:
  // Both must be set before a test calls LoadDbSettings: the registry answer supplies FirebirdRoot
  // and the ini supplies the default password.
  void SetUp() override {
    scripted.registryAnswer = "/opt/firebird";
    folder.writeIni(kIniPassword);
  }
  TempProgramFolder folder;
  ScriptedPlatform scripted;
};

// A missing file and an empty one are separate cases, so the content is optional: nullopt writes
// no file, "" writes one of zero bytes.
struct UnusableFile {
  const char* what;
  std::optional<QByteArray> content;  // nothing: no file at all
};

// Settings is a plain fixture, so the parameter comes in through WithParamInterface beside it.
class SettingsDefaults : public Settings, public ::testing::WithParamInterface<UnusableFile> {};

TEST_P(SettingsDefaults, EveryFieldTakesItsDefault) {
  if (GetParam().content) folder.write("properity.xml", *GetParam().content);
  LoadDbSettings();
  expectSettings(defaults());
  EXPECT_EQ(dbSettings().FirebirdRoot, "/opt/firebird");
  EXPECT_TRUE(settingsLoaded());
  // Falling back to the defaults is silent, even for a damaged file.
  EXPECT_TRUE(scripted.messages.isEmpty());
}

// The cases with markup offer db1 or 3051, values that differ from the defaults and would show if
// they were taken over. In the ill-formed file the Server entry stands before the error and still
// must not count. The last two show that ids and element names are matched with their case.
INSTANTIATE_TEST_SUITE_P(
    , SettingsDefaults,
    ::testing::Values(
        UnusableFile{"missing", std::nullopt},
        UnusableFile{"ill_formed", "<config><properties id=\"DBConfig\"><property id=\"Server\">"
                                   "db1</property></config>"},
        UnusableFile{"empty", ""},
        UnusableFile{"without_dbconfig",
                     dbConfig("<properties id=\"Other\"><property id=\"Server\">db1</property>"
                              "</properties>")},
        UnusableFile{"dbconfig_in_other_case",
                     dbConfig("<properties id=\"dbconfig\"><property id=\"Server\">db1</property>"
                              "<property id=\"Port\">3051</property></properties>")},
        UnusableFile{"entry_names_in_other_case",
                     dbConfig("<properties id=\"DBConfig\"><property id=\"server\">db1</property>"
                              "<Property id=\"Port\">3051</Property></properties>")}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Settings, EveryEntryIsReadFromTheFile) {
  DbSettings written;
  written.Server = "db.example";
  written.Path = "/srv/horo/horo.fdb";
  written.UserName = "CLERK";
  // Blanks and the characters XML reserves must come through writing and reading unchanged.
  written.Password = "pass word<&>";
  written.CharSet = "UTF8";
  written.Port = "3051";
  folder.writeSettings(written);
  LoadDbSettings();
  // DsnName was left empty above, yet the load gives it its fixed default.
  written.DsnName = "horo5";
  expectSettings(written);
}

// The product is often installed under a folder with spaces and Japanese
// characters in its name.
TEST_F(Settings, TheFileIsFoundInAFolderWithAJapaneseName) {
  const QString programFolder = folder.filePath("ホロネア 4.5");
  ASSERT_TRUE(QDir().mkpath(programFolder));
  // Points the loader at the inner folder. The write below still takes its path from the temporary
  // folder, so it has to repeat the inner name.
  SetProgramFolder(programFolder);
  folder.write("ホロネア 4.5/properity.xml",
               dbConfig("<properties id=\"DBConfig\"><property id=\"Port\">3051</property>"
                        "</properties>"));
  LoadDbSettings();
  EXPECT_EQ(dbSettings().Port, "3051");
}

TEST_F(Settings, AnEmptyEntryIsEmptyAndAnAbsentOneTakesItsDefault) {
  folder.write("properity.xml", dbConfig("<properties id=\"DBConfig\">"
                                         "<property id=\"Server\"></property>"
                                         "<property id=\"Password\"/>"
                                         "<property id=\"UserName\">CLERK</property>"
                                         "</properties>"));
  LoadDbSettings();
  DbSettings expected = defaults();
  expected.Server = "";
  expected.Password = "";
  expected.UserName = "CLERK";
  expectSettings(expected);
}

// Each entry is searched for on its own across all DBConfig blocks. Port is 3051, the first of
// three, while Server comes from the deeper block because the first block has none. A later block
// can thus fill gaps but not override.
TEST_F(Settings, TheFirstMatchInDocumentOrderWins) {
  folder.write("properity.xml",
               dbConfig("<properties id=\"DBConfig\"><property id=\"Port\">3051</property>"
                        "<property id=\"Port\">3052</property></properties>"
                        "<deeper><properties id=\"DBConfig\">"
                        "<property id=\"Server\">second</property>"
                        "<property id=\"Port\">3053</property></properties></deeper>"));
  LoadDbSettings();
  EXPECT_EQ(dbSettings().Port, "3051");
  EXPECT_EQ(dbSettings().Server, "second");
}

// Windows writes CP932 and calls it Shift_JIS: 表 and ソ end in the byte of
// a backslash, 髙 and ① exist only in CP932.
TEST_F(Settings, AShiftJisFileWrittenOnWindowsIsReadExactly) {
  // Written as hex escapes so the bytes do not depend on the encoding of this source file.
  const QByteArray cp932Path(
      "\x43\x3a\x5c\x83\x7a\x83\x8d\x83\x6c\x83\x41\x5c\x83\x5c\x83\x74\x83\x67\x95\x5c\x8e\xa6"
      "\x5c\xfb\xfc\x8b\xb4\x87\x40\x5c\x68\x6f\x72\x6f\x2e\x66\x64\x62");
  folder.write("properity.xml",
               "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<config><properties "
               "id=\"DBConfig\"><property id=\"Path\">" +
                   cp932Path + "</property></properties></config>\r\n");
  LoadDbSettings();
  EXPECT_EQ(dbSettings().Path, QString("C:\\ホロネア\\ソフト表示\\髙橋①\\horo.fdb"));
  EXPECT_EQ(dbSettings().Server, "127.0.0.1");
}

// With the file gone, the second load gives 3050 again; nothing of the 3051 from the first load
// may remain.
TEST_F(Settings, EachLoadStartsFromTheDefaults) {
  folder.write("properity.xml",
               dbConfig("<properties id=\"DBConfig\"><property id=\"Port\">3051</property>"
                        "</properties>"));
  LoadDbSettings();
  EXPECT_EQ(dbSettings().Port, "3051");
  QFile::remove(folder.filePath("properity.xml"));
  LoadDbSettings();
  EXPECT_EQ(dbSettings().Port, "3050");
}

TEST(DefaultPassword, ComesFromTheIniBesideTheProgram) {
  TempProgramFolder folder;
  // Without an ini the password is empty, and asking for it is not an error.
  EXPECT_EQ(DefaultDatabasePassword(), "");
  folder.writeIni("pw from ini");
  EXPECT_EQ(DefaultDatabasePassword(), "pw from ini");
  SetProgramFolder(HOSEIKYU_SOURCE_DIR "/config");
  EXPECT_FALSE(DefaultDatabasePassword().isEmpty()) << "the shipped hoseikyu.ini names one";
}

// How long a save waits for another workstation: whole seconds, never more
// than 5, 5 when the ini names none; LoadDbSettings takes it over.
TEST(LockWaitLimit, ComesFromTheIniAndStaysWithinOneToFiveSeconds) {
  using std::chrono::seconds;
  struct Case {
    std::optional<QByteArray> value;  // nothing: no entry
    seconds limit;
  };
  // Whole numbers outside the range move to its nearest end: 9 gives 5, while 0 and -4 give 1.
  // Text that is not a whole number, such as 1.5 or an empty value, gives 5. Blanks around a
  // number are ignored.
  const Case cases[] = {
      {std::nullopt, seconds(5)}, {"2", seconds(2)}, {" 3 ", seconds(3)}, {"9", seconds(5)},
      {"0", seconds(1)},          {"-4", seconds(1)}, {"", seconds(5)},   {"1.5", seconds(5)},
      {"abc", seconds(5)},
  };
  ScriptedPlatform scripted;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value->toStdString() : "no entry");
    // A folder of its own for each case: Qt caches an ini file by its path
    // and may miss a rewrite of the same size within the same moment.
    TempProgramFolder folder;
    folder.write("hoseikyu.ini", "[database]\nDefaultPassword=pw\n" +
                                     (c.value ? "LockWaitSeconds=" + *c.value + "\n" : ""));
    EXPECT_EQ(LockWaitLimitFromIni(), c.limit);
    // Zero lies outside the allowed range, so the check after the load passes only if
    // LoadDbSettings has really set the limit.
    lockWaitLimitSetting() = seconds(0);
    LoadDbSettings();
    EXPECT_EQ(lockWaitLimitSetting(), c.limit);
  }
  SetProgramFolder(HOSEIKYU_SOURCE_DIR "/config");
  EXPECT_EQ(LockWaitLimitFromIni(), seconds(5)) << "as shipped";
}

// How a debit result's customer number names a patient: the last 1 to 20
// characters when the ini says so, otherwise (0) the comparison without
// blanks and leading zeros.
TEST(DebitCodeRule, ComesFromTheIniAndFallsBackToTheDefault) {
  struct Case {
    std::optional<QByteArray> value;  // nothing: no entry
    int lastCharacters;
  };
  // Unlike the lock-wait limit, a number out of range is not moved to the nearest end: 21 and -3
  // both give 0, the default rule. The ends 1 and 20 are themselves valid.
  const Case cases[] = {
      {std::nullopt, 0}, {"8", 8}, {" 4 ", 4}, {"20", 20}, {"1", 1},
      {"21", 0},         {"0", 0}, {"-3", 0},  {"", 0},    {"abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value->toStdString() : "no entry");
    TempProgramFolder folder;
    folder.write("hoseikyu.ini", "[database]\nDefaultPassword=pw\n[debit]\n" +
                                     (c.value ? "PatientCodeFromLastCharacters=" + *c.value + "\n"
                                              : QByteArray()));
    EXPECT_EQ(DebitCodeLastCharactersFromIni(), c.lastCharacters);
  }
  SetProgramFolder(HOSEIKYU_SOURCE_DIR "/config");
  EXPECT_EQ(DebitCodeLastCharactersFromIni(), 0) << "as shipped";
}

// A separator is added only when the folder does not already end in one. An empty folder therefore
// gives a path from the root, not a relative one, and separators inside the name are kept.
TEST(JoinPath, PutsOneSeparatorBetweenFolderAndName) {
  struct Case {
    QString folder, name, joined;
  };
  const Case cases[] = {
      {"/opt/horo", "hoseikyu.sql", "/opt/horo/hoseikyu.sql"},
      {"/opt/horo/", "hoseikyu.sql", "/opt/horo/hoseikyu.sql"},
      {"/", "hoseikyu.sql", "/hoseikyu.sql"},
      {"", "hoseikyu.sql", "/hoseikyu.sql"},
      {"/opt/firebird", "bin/isql", "/opt/firebird/bin/isql"},
      {"/opt/ホロネア", "properity.xml", "/opt/ホロネア/properity.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder.toStdString();
}

}  // namespace

// The settings store: machine.ini lookup, the registry root, the profile's
// atomic in-place writes, and where the files are found.
#include "base/MessageCatalog.h"
#include "platform/Settings.h"
#include "support/SimProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>

namespace kestrel {
namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SettingsFiles : public ::testing::Test
{
protected:
    std::string Machine() const { return mDir.Path() + "/machine.ini"; }
    std::string Profile() const { return mDir.Path() + "/profile.ini"; }
    test::TempDir mDir;
};

TEST_F(SettingsFiles, MachineValuesByKeyPath)
{
    WriteFile(Machine(), "; machine-wide values\r\n"
                         "[software\\quillon\\KESTREL VIEWER V1.0]\r\n"
                         "  viewerpath =  /opt/kv/share  \r\n"
                         "# ViewerPath = /commented/out\r\n"
                         "Other=a=b\r\n"
                         "[SOFTWARE\\Quillon\\Kestrel Viewer v1.0\\0]\n"
                         "Printer = Tq80 Raw\n"
                         "[SOFTWARE\\Quillon]\n"
                         "ViewerPath = /wrong/\n"
                         "[SOFTWARE\\Quillon\\Kestrel Viewer v1.0]\n"
                         "other = later\n");
    CSettingsStore st(Machine(), Profile());
    EXPECT_EQ(st.RegistryRoot(), "SOFTWARE\\Quillon\\Kestrel Viewer v1.0\\");
    EXPECT_EQ(st.MachineValue("ViewerPath"), "/opt/kv/share");
    EXPECT_EQ(st.ViewerPath(), "/opt/kv/share/");
    EXPECT_EQ(st.MachineValue("OTHER"), "later"); // the later one counts
    EXPECT_EQ(st.MachineValue("Printer"), std::nullopt);
    EXPECT_EQ(st.MachineValueIn(st.RegistryRoot() + "0", "printer"), "Tq80 Raw");
    EXPECT_EQ(st.MachineValueIn("SOFTWARE\\Quillon\\", "ViewerPath"), "/wrong/");
    EXPECT_EQ(st.MachineValueIn("SOFTWARE\\Nobody", "ViewerPath"), std::nullopt);

    auto all = st.MachineValues(st.RegistryRoot());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (std::pair<std::string, std::string>("viewerpath", "/opt/kv/share")));
    EXPECT_EQ(all[1], (std::pair<std::string, std::string>("Other", "later")));

    CSettingsStore none(mDir.Path() + "/absent.ini", Profile());
    EXPECT_EQ(none.MachineValue("ViewerPath"), std::nullopt);
    EXPECT_EQ(none.ViewerPath(), std::nullopt);
}

TEST_F(SettingsFiles, ViewerPathForms)
{
    struct Case
    {
        const char* line;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"ViewerPath=/a/b/", "/a/b/"},
        {"ViewerPath=/a/b", "/a/b/"},
        {"ViewerPath=", std::nullopt},
        {"NotViewerPath=/a", std::nullopt},
    };
    for (const auto& c : cases) {
        WriteFile(Machine(), std::string("[SOFTWARE\\Quillon\\Kestrel Viewer v1.0]\n") + c.line + "\n");
        EXPECT_EQ(CSettingsStore(Machine(), Profile()).ViewerPath(), c.expected) << c.line;
    }
}

TEST_F(SettingsFiles, RegistryRootLimit)
{
    WriteFile(Machine(), "[K\\Sub]\nv = 1\n[SOFTWARE\\Quillon\\Kestrel Viewer v1.0]\nv = 0\n");
    CSettingsStore st(Machine(), Profile());
    EXPECT_TRUE(st.SetRegistryRoot("K\\Sub\\"));
    EXPECT_EQ(st.MachineValue("v"), "1");
    std::string root63 = std::string(60, 'R') + "\\X\\";
    ASSERT_EQ(root63.size(), 63u);
    EXPECT_TRUE(st.SetRegistryRoot(root63));
    EXPECT_EQ(st.RegistryRoot(), root63);
    // A longer root is refused and the previous one stays.
    EXPECT_FALSE(st.SetRegistryRoot(root63 + "Y"));
    EXPECT_EQ(st.RegistryRoot(), root63);
    EXPECT_TRUE(st.SetRegistryRoot(CSettingsStore::kBuiltInRoot));
    EXPECT_EQ(st.MachineValue("v"), "0");
}

TEST_F(SettingsFiles, ProfileReadsAndDefaults)
{
    CSettingsStore st(Machine(), Profile()); // no profile file yet
    st.SetProfileKey("Quillon");
    EXPECT_EQ(st.ProfileSectionPath("LastChosenOV"), "Software\\Quillon\\Kestrel Viewer v1.0\\LastChosenOV");
    EXPECT_EQ(st.ProfileText("LastChosenOV", "name"), "");
    EXPECT_EQ(st.ProfileText("LastChosenOV", "name", "dflt"), "dflt");
    EXPECT_EQ(st.ProfileInt("Configuration", "beep"), 0);
    EXPECT_EQ(st.ProfileInt("Configuration", "beep", 7), 7);

    WriteFile(Profile(), "[Software\\QUILLON\\Kestrel Viewer v1.0\\Configuration]\n"
                         "Beep = 1\nbad = 1x\nneg=-3\nhuge=99999999999\n");
    EXPECT_EQ(st.ProfileInt("configuration", "beep"), 1);
    EXPECT_EQ(st.ProfileInt("Configuration", "bad", 5), 5);
    EXPECT_EQ(st.ProfileInt("Configuration", "neg"), -3);
    EXPECT_EQ(st.ProfileInt("Configuration", "huge", 4), 4);
    EXPECT_EQ(st.ProfileText("Configuration", "beep"), "1");
}

TEST_F(SettingsFiles, ProfileWriteKeepsEverythingElse)
{
    const std::string before = "# kept comment\n"
                               "[Other]\n"
                               "name = stays\n"
                               "\n"
                               "[Software\\Quillon\\Kestrel Viewer v1.0\\LastChosenOV]\n"
                               "name = old\n"
                               "port = \\\\host\\share\n"
                               "\n"
                               "[Tail]\n"
                               "x = 1\n";
    WriteFile(Profile(), before);
    CSettingsStore st(Machine(), Profile());
    st.SetProfileKey("Quillon");
    ASSERT_TRUE(st.WriteProfileText("LastChosenOV", "NAME", "Tq80 Server"));
    ASSERT_TRUE(st.WriteProfileText("LastChosenOV", "driver", "Tq80 Colour Server"));
    ASSERT_TRUE(st.WriteProfileInt("Configuration", "beep", 1));

    EXPECT_EQ(st.ProfileText("LastChosenOV", "name"), "Tq80 Server");
    EXPECT_EQ(st.ProfileText("LastChosenOV", "port"), "\\\\host\\share");
    EXPECT_EQ(st.ProfileText("LastChosenOV", "driver"), "Tq80 Colour Server");
    EXPECT_EQ(st.ProfileInt("Configuration", "beep"), 1);
    EXPECT_EQ(ReadFile(Profile()), "# kept comment\n"
                                   "[Other]\n"
                                   "name = stays\n"
                                   "\n"
                                   "[Software\\Quillon\\Kestrel Viewer v1.0\\LastChosenOV]\n"
                                   "NAME=Tq80 Server\n"
                                   "port = \\\\host\\share\n"
                                   "driver=Tq80 Colour Server\n"
                                   "\n"
                                   "[Tail]\n"
                                   "x = 1\n"
                                   "\n"
                                   "[Software\\Quillon\\Kestrel Viewer v1.0\\Configuration]\n"
                                   "beep=1\n");
    // Only the profile is left in the folder: no temporary files behind.
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(mDir.Path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

// Names with blanks around them (or a section with backslashes at its end)
// are written in their one form and read back by either spelling; writing
// again changes the same line rather than adding another copy. Lines the
// write does not change stay byte for byte, CRs included.
TEST_F(SettingsFiles, ProfileNamesFollowOneRuleInReadingAndWriting)
{
    WriteFile(Profile(), "[Software\\Quillon\\Kestrel Viewer v1.0\\Configuration]\r\r\n"
                         "kept = as written\r\r\n");
    CSettingsStore st(Machine(), Profile());
    st.SetProfileKey("Quillon");
    const struct
    {
        const char* section;
        const char* name;
    } spellings[] = {
        {"Configuration ", " beep "},
        {"Configuration", "beep\t"},
        {"Configuration\\", "beep"},
        {"configuration \\ ", "BEEP"},
    };
    int value = 0;
    for (const auto& w : spellings) {
        ASSERT_TRUE(st.WriteProfileInt(w.section, w.name, ++value)) << w.section << "|" << w.name;
        for (const auto& r : spellings)
            EXPECT_EQ(st.ProfileInt(r.section, r.name), value) << r.section << "|" << r.name;
    }
    EXPECT_EQ(ReadFile(Profile()), "[Software\\Quillon\\Kestrel Viewer v1.0\\Configuration]\r\r\n"
                                   "kept = as written\r\r\n"
                                   "BEEP=4\n");
    EXPECT_EQ(st.ProfileText("Configuration", "kept"), "as written");
}

// A profile write that is killed leaves nothing behind for good: what a
// write on a file system without unnamed files may leave is removed when
// the store is next created; other files beside the profile stay.
TEST_F(SettingsFiles, KilledWritesLeaveNoTemporaryFiles)
{
    WriteFile(Profile(), "[S]\nv=1\n");
    WriteFile(Profile() + ".tmp-a1B2c3", "half a profile");
    WriteFile(Profile() + ".tmp-zzzzzz", "another");
    WriteFile(Profile() + ".tmp-toolong1", "not ours");
    WriteFile(Profile() + ".backup", "the user's own");
    WriteFile(mDir.Path() + "/other.ini.tmp-a1B2c3", "another file's");
    CSettingsStore st(Machine(), Profile());
    EXPECT_FALSE(fs::exists(Profile() + ".tmp-a1B2c3"));
    EXPECT_FALSE(fs::exists(Profile() + ".tmp-zzzzzz"));
    EXPECT_TRUE(fs::exists(Profile() + ".tmp-toolong1"));
    EXPECT_TRUE(fs::exists(Profile() + ".backup"));
    EXPECT_TRUE(fs::exists(mDir.Path() + "/other.ini.tmp-a1B2c3"));
    EXPECT_EQ(st.ProfileText("S", "v"), "1");

    // A write itself leaves only the profile (and what was there before).
    ASSERT_TRUE(st.WriteProfileText("S", "v", "2"));
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(mDir.Path()))
        files += e.path().filename().string().find(".tmp-") != std::string::npos ? 1 : 0;
    EXPECT_EQ(files, 2u);
}

TEST_F(SettingsFiles, ProfileWriteRefusals)
{
    std::string nested = mDir.Path() + "/a/b/profile.ini";
    CSettingsStore st(Machine(), nested);
    EXPECT_TRUE(st.WriteProfileText("S", "v", "1")); // folders are created
    EXPECT_EQ(st.ProfileText("S", "v"), "1");
    EXPECT_FALSE(st.WriteProfileText("S", "v", "1\n[S]\nw=2"));
    EXPECT_FALSE(st.WriteProfileText("S]", "v", "1"));
    EXPECT_FALSE(st.WriteProfileText("S", "a=b", "1"));
    EXPECT_FALSE(st.WriteProfileText("S", "", "1"));
    EXPECT_FALSE(st.WriteProfileText("S", "#v", "1"));
    EXPECT_EQ(st.ProfileText("S", "w"), "");
    // The profile key (a catalog text) is part of the header line as well.
    for (const char* key : {"Quil\nlon", "Quil\rlon", "Quil]lon"}) {
        st.SetProfileKey(key);
        EXPECT_FALSE(st.WriteProfileText("S", "v", "2")) << key;
    }
    st.SetProfileKey("");
    EXPECT_EQ(st.ProfileText("S", "v"), "1");
    std::ifstream written(nested);
    const std::string content((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "[S]\nv=1\n");

    // A profile that is there but cannot be read is not replaced.
    fs::create_directories(Profile());
    CSettingsStore blocked(Machine(), Profile());
    EXPECT_FALSE(blocked.WriteProfileText("S", "v", "1"));
    EXPECT_TRUE(fs::is_directory(Profile()));
}

TEST(SettingsLocate, Resolution)
{
    test::TempDir tmp;
    const std::string root = tmp.Path();
    const std::string data = root + "/share";
    WriteFile(root + "/xdg2/kestrel-viewer/machine.ini", "");
    WriteFile(data + "/kestrel-viewer/machine.ini", "");
    fs::create_directories(root + "/xdg1/kestrel-viewer");

    struct Case
    {
        const char* name;
        std::map<std::string, std::string> env;
        std::string machine;
        std::string profile;
    };
    const Case cases[] = {
        {"config dir wins",
         {{"KESTREL_CONFIG_DIR", root + "/cfg"}, {"XDG_CONFIG_DIRS", root + "/xdg2"}},
         root + "/cfg/machine.ini",
         root + "/cfg/profile.ini"},
        {"first XDG folder holding the file",
         {{"XDG_CONFIG_DIRS", "rel:" + root + "/xdg1:" + root + "/xdg2"}, {"HOME", root + "/home"}},
         root + "/xdg2/kestrel-viewer/machine.ini",
         root + "/home/.config/kestrel-viewer/profile.ini"},
        {"installed fallback",
         {{"XDG_CONFIG_DIRS", root + "/xdg1"}, {"XDG_CONFIG_HOME", root + "/ch"}},
         data + "/kestrel-viewer/machine.ini",
         root + "/ch/kestrel-viewer/profile.ini"},
        {"empty config dir ignored, relative config home ignored",
         {{"KESTREL_CONFIG_DIR", ""},
          {"XDG_CONFIG_DIRS", root + "/xdg2"},
          {"XDG_CONFIG_HOME", "rel"},
          {"HOME", root + "/h"}},
         root + "/xdg2/kestrel-viewer/machine.ini",
         root + "/h/.config/kestrel-viewer/profile.ini"},
    };
    for (const auto& c : cases) {
        auto env = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        SettingsLocations loc = CSettingsStore::Locate(env, data);
        EXPECT_EQ(loc.machineFile, c.machine) << c.name;
        EXPECT_EQ(loc.profileFile, c.profile) << c.name;
    }
    EXPECT_FALSE(CSettingsStore::InstallDataDir().empty());
}

// An install into another prefix than the configured one finds its data
// beside the program; anything else keeps the built-in folder.
TEST(SettingsLocate, InstalledDataBesideTheProgram)
{
    test::TempDir tmp;
    const std::string prefix = tmp.Path() + "/prefix";
    WriteFile(prefix + "/share/kestrel-viewer/machine.ini", "");
    fs::create_directories(tmp.Path() + "/bare/bin");
    const std::string builtIn = "/usr/local/share";
    struct Case
    {
        std::string program;
        std::string binToData;
        std::string expected;
    };
    const Case cases[] = {
        {prefix + "/bin/kestrel-viewer", "../share", prefix + "/share"},
        {tmp.Path() + "/bare/bin/kestrel-viewer", "../share", builtIn}, // no machine.ini there
        {"", "../share", builtIn},                                      // program path unknown
        {prefix + "/bin/kestrel-viewer", "", builtIn},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSettingsStore::InstallDataDirFor(c.program, c.binToData, builtIn), c.expected)
            << c.program;
}

TEST_F(SettingsFiles, LoadCatalogFromViewerPath)
{
    WriteFile(mDir.Path() + "/viewer/strings.txt", "[Miscellaneous]\n1 = Kestrel Viewer v1.0\n");
    CSettingsStore st(Machine(), Profile());
    CMessageCatalog missing;
    EXPECT_FALSE(LoadCatalog(missing, st));

    WriteFile(Machine(), "[SOFTWARE\\Quillon\\Kestrel Viewer v1.0]\nViewerPath=" + mDir.Path() + "/viewer\n");
    CMessageCatalog catalog;
    ASSERT_TRUE(LoadCatalog(catalog, st));
    EXPECT_EQ(CatalogText(catalog, kSecMiscellaneous, 1), "Kestrel Viewer v1.0");
}

} // namespace
} // namespace kestrel

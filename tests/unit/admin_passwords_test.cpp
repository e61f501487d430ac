// The password table, its blocks in the configuration file, and the files
// the User Rights and Change Password commands send back to the server.
#include "admin/ConfigMerge.h"
#include "admin/Passwords.h"
#include "admin/Rights.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace kestrel {
namespace {

using namespace std::string_literals;

// Follows passwords from the text of a fetched configuration into the table and back out as
// blocks, then checks the complete files built for the server. Loading and storing are tied
// together: a text that would not load as itself must be refused when stored. Several tests
// therefore put the marker line in front of what was written and load it again. Read copies the
// looked-up view into an optional string, which keeps a missing entry apart from an empty
// password.
std::optional<std::string> Read(const CPasswordTable& t, std::int32_t level)
{
    std::optional<std::string_view> p = LookupPassword(t, level);
    return p ? std::optional<std::string>(std::string(*p)) : std::nullopt;
}

// The key is the level's number in square brackets, which is also the header of its block in the
// file.
TEST(Passwords, Keys)
{
    EXPECT_EQ(PasswordKey(kAccessAdministrator), "[0]");
    EXPECT_EQ(PasswordKey(kAccessOperator), "[100]");
}

TEST(Passwords, LoadBlocks)
{
    struct Case
    {
        const char* what;
        std::string text;
        // No value means the table must have no entry for the level; an empty string means a
        // stored empty password.
        std::optional<std::string> admin, op;
    };
    const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    // Reading starts after the marker, takes the first block of each level in either order and
    // accepts only white space between key and "pwd=". The password runs to CR, LF, a zero byte or
    // the end, and at most 32 characters of it are kept. The case with the zero byte needs the s
    // suffix: it keeps the bytes behind the zero in the string, so the loader itself has to stop
    // there.
    const Case cases[] = {
        {"both", "%%BeginData:\r\n[0]\r\npwd=Adm1n\r\n\r\n[100]\r\npwd=op\r\n\r\n[rights]\r\n", "Adm1n",
         "op"},
        {"40 characters read as 32", "%%BeginData:\r\n[0]\r\npwd=" + forty + "\r\n", forty.substr(0, 32),
         std::nullopt},
        {"empty password", "%%BeginData:\r\n[100]\r\npwd=\r\n\r\n", std::nullopt, ""},
        {"password at the end of the text", "%%BeginData:\n[0]\npwd=last", "last", std::nullopt},
        {"blanks and tabs between key and pwd=", "%%BeginData:[0] \t\r\n\r\n pwd=x\r\n", "x", std::nullopt},
        {"blanks kept inside the password", "%%BeginData:\n[0]\npwd= a b \n", " a b ", std::nullopt},
        {"LF ends it", "%%BeginData:\n[100]\npwd=o\n[0]\npwd=a\n", "a", "o"},
        {"pwd= must follow at once", "%%BeginData:\r\n[0]\r\nx pwd=a\r\n[100]\r\nPWD=b\r\n", std::nullopt,
         std::nullopt},
        {"first [0] only", "%%BeginData:\r\n[0]\r\nnope\r\n[0]\r\npwd=second\r\n", std::nullopt,
         std::nullopt},
        {"no marker", "[0]\r\npwd=a\r\n[100]\r\npwd=b\r\n", std::nullopt, std::nullopt},
        {"block ahead of the marker", "[0]\r\npwd=a\r\n%%BeginData:\r\n", std::nullopt, std::nullopt},
        {"zero byte ends the text", "%%BeginData:\r\n[0]\r\npwd=ab\0cd\r\n[100]\r\npwd=o\r\n"s, "ab",
         std::nullopt},
        {"empty text", "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        CPasswordTable t;
        // The stale entry shows that loading first drops what the table held, even when the text
        // is empty or has no marker.
        ASSERT_TRUE(StorePassword(t, kAccessOperator, "stale"));
        const int n = LoadPasswords(c.text, t);
        EXPECT_EQ(Read(t, kAccessAdministrator), c.admin) << c.what;
        EXPECT_EQ(Read(t, kAccessOperator), c.op) << c.what;
        // The result counts the passwords found, and an empty one counts: "pwd=" alone for the
        // Operator gives 1.
        EXPECT_EQ(n, (c.admin ? 1 : 0) + (c.op ? 1 : 0)) << c.what;
    }
}

TEST(Passwords, FortyCharacterLogon)
{
    // A logon compares exactly: what was stored with 40 characters is typed
    // with its first 32.
    const std::string forty(40, 'k');
    CPasswordTable t;
    ASSERT_EQ(LoadPasswords("%%BeginData:\r\n[100]\r\npwd=" + forty + "\r\n", t), 1);
    // Stops the test here if the entry is missing, before the result is dereferenced below.
    ASSERT_TRUE(LookupPassword(t, kAccessOperator));
    EXPECT_EQ(*LookupPassword(t, kAccessOperator), forty.substr(0, 32));
    EXPECT_NE(*LookupPassword(t, kAccessOperator), forty);
    EXPECT_FALSE(LookupPassword(t, kAccessAdministrator)); // no entry: no logon
}

TEST(Passwords, StoreRules)
{
    CPasswordTable t;
    EXPECT_TRUE(StorePassword(t, kAccessOperator, "first"));
    EXPECT_TRUE(StorePassword(t, kAccessOperator, "second"));
    EXPECT_EQ(Read(t, kAccessOperator), "second");
    EXPECT_TRUE(StorePassword(t, kAccessAdministrator, ""));
    EXPECT_EQ(Read(t, kAccessAdministrator), "");
    // Three stores but two entries: the second Operator password replaced the first.
    EXPECT_EQ(t.Size(), 2u);
    // 32 characters is the longest password accepted, the same length at which loading cuts.
    EXPECT_TRUE(StorePassword(t, kAccessOperator, std::string(32, 'p')));

    // Only the two levels have passwords.
    EXPECT_FALSE(StorePassword(t, kAccessUser, "x"));
    EXPECT_FALSE(StorePassword(t, 5, "x"));
    EXPECT_EQ(t.Size(), 2u);

    // Texts that would not read back as themselves, or would forge another
    // block or the rights section, are refused.
    for (const std::string& bad :
         {std::string(33, 'p'), "a\rb"s, "a\nb"s, "a\0b"s, "[rights]admin=7"s, "[0]pwd=x"s, "x[100]"s}) {
        // 33 characters would be cut on loading, CR, LF and the zero byte would end the value
        // early, and a bracket could pass for a block or section header wherever it stands.
        EXPECT_FALSE(PasswordStorable(bad));
        EXPECT_FALSE(StorePassword(t, kAccessOperator, bad));
    }
    // A refused store keeps the previous password.
    EXPECT_EQ(Read(t, kAccessOperator), std::string(32, 'p'));
    // Tabs, blanks, a closing bracket and even the marker's text are harmless inside a value; it
    // is the opening bracket that is refused.
    EXPECT_TRUE(PasswordStorable("t\t] %%BeginData: 0x ;="));
}

TEST(Passwords, WriteBlocks)
{
    CPasswordTable t;
    // Stored before the Administrator's, yet block [0] is written first: the order is by level and
    // not by time of storing.
    ASSERT_TRUE(StorePassword(t, kAccessOperator, "op"));
    ASSERT_TRUE(StorePassword(t, kAccessAdministrator, ""));
    std::string out;
    // Without a fetched text there is no rights section to carry over, so the blocks stand alone.
    WritePasswords(t, std::nullopt, out);
    // An empty password is written as "pwd=" directly followed by CR LF.
    EXPECT_EQ(out, "[0]\r\npwd=\r\n\r\n[100]\r\npwd=op\r\n\r\n");
}

TEST(Passwords, WriteKeepsTheFetchedRightsLines)
{
    CPasswordTable t;
    // Only the Operator is in the table, so the fetched [0] block must vanish: password blocks
    // come from the table and never from the fetched text.
    ASSERT_TRUE(StorePassword(t, kAccessOperator, "new"));
    struct Case
    {
        const char* what;
        std::string fetched;
        std::string expected;
    };
    const std::string blocks = "[100]\r\npwd=new\r\n\r\n";
    // The rights body is copied byte for byte, comments and line ends included, up to a line whose
    // first character after blanks is "[". Blank space between header and body is dropped. The
    // third case has no marker and its section is still found, unlike in LoadRights.
    const Case cases[] = {
        {"comment line kept",
         "%%BeginData:\r\n[0]\r\npwd=a\r\n\r\n[100]\r\npwd=old\r\n\r\n[rights]\r\n; keep "
         "me\r\nadmin=0x00000001\r\n"
         "[Copies]\r\ntype=i\r\n",
         blocks + "[rights]\r\n; keep me\r\nadmin=0x00000001\r\n"},
        {"blanks after the header skipped", "%%BeginData:\r\n[rights]  \r\n\r\n\tdel_logs=6\n",
         blocks + "[rights]\r\ndel_logs=6\n"},
        {"body runs to the end", "[rights]\r\na=1", blocks + "[rights]\r\na=1"},
        {"empty body", "%%BeginData:\r\n[rights]\r\n[Copies]\r\n", blocks + "[rights]\r\n"},
        {"a [ inside a line does not end the section",
         "%%BeginData:\r\n[rights]\r\n; see [manual]\r\ndel_logs=6\r\n  [Copies]\r\n",
         blocks + "[rights]\r\n; see [manual]\r\ndel_logs=6\r\n"},
        {"no rights section: blocks only", "%%BeginData:\r\n[0]\r\npwd=a\r\n", blocks},
        {"zero byte ends the fetched text", "%%BeginData:\r\n\0[rights]\r\na=1\r\n"s, blocks},
    };
    for (const Case& c : cases) {
        std::string out;
        WritePasswords(t, c.fetched, out);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(Passwords, TableWipesWhatItDrops)
{
    std::string text = "secret";
    // Taken before the wipe, so that the old characters can be looked at afterwards.
    const char* data = text.data();
    WipeText(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(data[0], '\0'); // the short-string buffer is the object's own
    // Emptying a string puts a zero at index 0 anyway. The zero at index 5, where the last letter
    // stood, shows that the characters were overwritten.
    EXPECT_EQ(data[5], '\0');
}

// ---- what the two commands send

TEST(ConfigMerge, UserRightsFile)
{
    CPasswordTable passwords;
    ASSERT_TRUE(StorePassword(passwords, kAccessAdministrator, "adm"));
    ASSERT_TRUE(StorePassword(passwords, kAccessOperator, "op"));
    CRightsTable global;
    global.Set("admin", 0x1);
    global.Set("del_logs", 0x1);
    CRightsTable working;
    working.Set("del_logs", 0x6);
    // The working mask replaces 0x1 of del_logs with 0x6; admin, which the working table lacks,
    // keeps its global value.
    global.MergeFrom(working);

    const std::string file = BuildRightsConfig(passwords, global);
    EXPECT_EQ(file, "[0]\r\npwd=adm\r\n\r\n[100]\r\npwd=op\r\n\r\n[rights]\r\nadmin=0x00000001\r\n"
                    "del_logs=0x00000006\r\n");

    // What the server serves back from it reads as what was sent.
    const std::string served = "%%BeginData:\r\n" + file;
    CRightsTable rights;
    // The built file has no marker of its own. Both loaders need one, hence the line put in front
    // of it.
    ASSERT_TRUE(LoadRights(served, rights));
    EXPECT_EQ(rights, global);
    CPasswordTable back;
    EXPECT_EQ(LoadPasswords(served, back), 2);
    EXPECT_EQ(Read(back, kAccessAdministrator), "adm");
    EXPECT_EQ(Read(back, kAccessOperator), "op");
}

TEST(ConfigMerge, PasswordChangeFile)
{
    const std::string fetched = "%%BeginData:\r\n[0]\r\npwd=adm\r\n\r\n[100]\r\npwd=old\r\n\r\n[rights]\r\n"
                                ";comment\r\ndel_logs=6\r\n[Copies]\r\ntype=i\r\n";
    CPasswordTable passwords;
    ASSERT_EQ(LoadPasswords(fetched, passwords), 2);
    // Only the Operator changes; the Administrator's password goes back as it was loaded.
    ASSERT_TRUE(StorePassword(passwords, kAccessOperator, ""));
    const std::string file = BuildPasswordConfig(passwords, fetched);
    // The [Copies] section is not sent back: of the fetched text only the rights section is
    // carried over, with its comment line.
    EXPECT_EQ(file, "[0]\r\npwd=adm\r\n\r\n[100]\r\npwd=\r\n\r\n[rights]\r\n;comment\r\ndel_logs=6\r\n");

    const std::string served = "%%BeginData:\r\n" + file;
    CPasswordTable back;
    EXPECT_EQ(LoadPasswords(served, back), 2);
    EXPECT_EQ(Read(back, kAccessOperator), ""); // an empty password field now logs on
    CRightsTable rights;
    ASSERT_TRUE(LoadRights(served, rights));
    EXPECT_EQ(rights.Find("del_logs"), 6u);
    // Neither the comment line nor anything from another section became a right.
    EXPECT_EQ(rights.Size(), 1u);
}

} // namespace
} // namespace kestrel

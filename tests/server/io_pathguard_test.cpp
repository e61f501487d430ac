// Confinement of server paths: a tree with links that stay inside the root
// and links that leave it, and a table of reads and writes through it.
// Whatever a case does, the directory beside the root stays as it was.
#include "PathGuard.h"
#include "support/SimProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;
using tq80::CPathGuard;
using tq80::PathStatus;

namespace {

// Builds a tree of files and symbolic links in a temporary directory and runs tables of paths
// through CPathGuard's ReadFile and WriteFile, comparing status, content and the place where a
// write lands. SetUp makes a new tree for each fixture test and records what the outside directory
// holds; TearDown compares again, so an escape shows even when the returned status looks right.
// The last two tests need no such tree: they check path normalization as plain text and a guard
// whose root does not exist.
void WriteText(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a missing file fails any comparison
// with non-empty text.
std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every path below dir, as text relative to it (links not followed).
void ListInto(const fs::path& top, const fs::path& dir, std::set<std::string>& out)
{
    for (auto& e : fs::directory_iterator(dir)) {
        out.insert(e.path().lexically_relative(top).string());
        // symlink_status examines the link itself, so a link to a directory is listed but not
        // entered. Following "sub/up" would lead back to the root and recurse again and again.
        if (fs::is_directory(fs::symlink_status(e.path())))
            ListInto(top, e.path(), out);
    }
}

// The sorted set makes two listings comparable whatever order the directory iterator returns
// entries in.
std::set<std::string> Listing(const fs::path& dir)
{
    std::set<std::string> out;
    ListInto(dir, dir, out);
    return out;
}

class IoPathGuard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base = tmp.Path();
        root = base / "root";
        outside = base / "outside";
        fs::create_directories(root / "sub");
        fs::create_directories(outside);
        WriteText(outside / "secret", "secret");
        WriteText(root / "a.txt", "A");
        WriteText(root / "sub" / "b.txt", "B");
        // A relative target is resolved from the directory holding the link, so ".." in "sub"
        // means the root, while "out2" below needs two steps up to leave it.
        fs::create_directory_symlink("..", root / "sub" / "up");  // back to the root
        fs::create_directory_symlink("sub", root / "in");         // a directory inside
        fs::create_symlink("sub/b.txt", root / "infile");         // a file inside
        fs::create_directory_symlink("../outside", root / "out"); // leaves by climbing
        fs::create_directory_symlink("../../outside", root / "sub" / "out2");
        fs::create_directory_symlink(outside, root / "abs");        // absolute, outside
        fs::create_directory_symlink(root / "sub", root / "absin"); // absolute, though inside
        fs::create_symlink("../outside/secret", root / "secretlink");
        fs::create_symlink("../outside/newfile", root / "dangling"); // to a file not yet there
        // The link names itself, so resolving it can never reach a file.
        fs::create_symlink("loop", root / "loop");
        // Taken after the outside file is written, so the baseline contains exactly "secret" and
        // any later addition or removal is a difference.
        outsideBefore = Listing(outside);
    }

    void TearDown() override
    {
        // Nothing outside the root was read into a result, created or changed.
        EXPECT_EQ(Listing(outside), outsideBefore);
        // The listing compares names only; this catches a write that changed the content of the
        // existing file.
        EXPECT_EQ(ReadText(outside / "secret"), "secret");
        std::set<std::string> top;
        for (auto& e : fs::directory_iterator(base))
            top.insert(e.path().filename().string());
        // A path such as "/../escape.txt" would land here, beside the root, where the listing of
        // the outside directory would not see it.
        EXPECT_EQ(top, (std::set<std::string>{"outside", "root"}));
    }

    kestrel::test::TempDir tmp;
    fs::path base, root, outside;
    std::set<std::string> outsideBefore;
};

// One row of the read table; content is what the output string must hold afterwards, empty for
// every refusal.
struct ReadCase
{
    std::string path;
    PathStatus status;
    std::string content;
};

TEST_F(IoPathGuard, ReadsOnlyRegularFilesBelowTheRoot)
{
    // Links may be followed while they stay inside, but an absolute link counts as escaping even
    // when its target is below the root, as "/absin/b.txt" shows. ".." in the request itself is
    // invalid even where it would stay inside. The explicit length 27 keeps the text after the NUL
    // byte; without it the string would end at "a.txt" and name a readable file.
    const ReadCase cases[] = {
        {"/a.txt", PathStatus::Ok, "A"},
        {"a.txt", PathStatus::Ok, "A"},
        {"//sub/./b.txt", PathStatus::Ok, "B"},
        {"/in/b.txt", PathStatus::Ok, "B"},
        {"/infile", PathStatus::Ok, "B"},
        {"/sub/up/a.txt", PathStatus::Ok, "A"},
        {"/sub/up/sub/up/in/b.txt", PathStatus::Ok, "B"},
        {"/../outside/secret", PathStatus::Invalid, ""},
        {"/sub/../a.txt", PathStatus::Invalid, ""},
        {"..", PathStatus::Invalid, ""},
        {"", PathStatus::Invalid, ""},
        {"/", PathStatus::Invalid, ""},
        {"/sub/", PathStatus::Invalid, ""},
        {"\\sub\\b.txt", PathStatus::Invalid, ""},
        {"sub\\..\\..\\outside\\secret", PathStatus::Invalid, ""},
        {std::string("a.txt\0/../../outside/secret", 27), PathStatus::Invalid, ""},
        {"/out/secret", PathStatus::Escapes, ""},
        {"/sub/out2/secret", PathStatus::Escapes, ""},
        {"/abs/secret", PathStatus::Escapes, ""},
        {"/absin/b.txt", PathStatus::Escapes, ""},
        {"/secretlink", PathStatus::Escapes, ""},
        {"/loop", PathStatus::Escapes, ""},
        {"/missing", PathStatus::NotFound, ""},
        {"/nodir/missing", PathStatus::NotFound, ""},
        {"/a.txt/x", PathStatus::NotFound, ""},
        {"/sub", PathStatus::NotAFile, ""},
        {"/in", PathStatus::NotAFile, ""},
        {"/sub/up", PathStatus::NotAFile, ""},
    };
    CPathGuard guard(root.string());
    ASSERT_TRUE(guard.Valid());
    for (const auto& c : cases) {
        // Starting from old text proves that a refused read empties the output and does not merely
        // leave it alone.
        std::string content = "stale";
        EXPECT_EQ(guard.ReadFile(c.path, content), c.status) << "path \"" << c.path << "\"";
        EXPECT_EQ(content, c.content) << "path \"" << c.path << "\"";
    }
}

struct WriteCase
{
    std::string path;
    PathStatus status;
    std::string landsAt; // relative to the root, for Ok
};

TEST_F(IoPathGuard, WritesOnlyBelowTheRootAndCreatesParents)
{
    // The rows run in order on one tree, so earlier writes remain for later rows. "/in/w.txt"
    // passes through a link in the middle and lands in "sub". "/secretlink" succeeds here although
    // reading it is an escape, because a write does not follow the last link.
    const WriteCase cases[] = {
        {"/new/dir/file.txt", PathStatus::Ok, "new/dir/file.txt"},
        {"/in/w.txt", PathStatus::Ok, "sub/w.txt"},
        {"/sub/up/w2.txt", PathStatus::Ok, "w2.txt"},
        {"/a.txt", PathStatus::Ok, "a.txt"},
        // A link in the last place is replaced by the file, not written through.
        {"/dangling", PathStatus::Ok, "dangling"},
        {"/secretlink", PathStatus::Ok, "secretlink"},
        {"/../escape.txt", PathStatus::Invalid, ""},
        {"/new/../../escape.txt", PathStatus::Invalid, ""},
        {"x\\y", PathStatus::Invalid, ""},
        {"/new/", PathStatus::Invalid, ""},
        {"/out/x.txt", PathStatus::Escapes, ""},
        {"/out/newdir/x.txt", PathStatus::Escapes, ""},
        {"/abs/x.txt", PathStatus::Escapes, ""},
        {"/sub/out2/deeper/x", PathStatus::Escapes, ""},
        {"/sub", PathStatus::NotAFile, ""},
        {"/a.txt/x", PathStatus::NotFound, ""},
    };
    CPathGuard guard(root.string());
    for (const auto& c : cases) {
        // Putting the path in the content ties each file to its row, so text left by another row
        // cannot pass the check.
        const std::string content = "content of " + c.path;
        EXPECT_EQ(guard.WriteFile(c.path, content), c.status) << "path \"" << c.path << "\"";
        if (c.status == PathStatus::Ok) {
            fs::path at = root / c.landsAt;
            // ReadText follows links, so without this check a write that went through the link
            // would still read back correctly.
            EXPECT_FALSE(fs::is_symlink(at)) << c.path;
            EXPECT_EQ(ReadText(at), content) << c.path;
        }
    }
    // No temporary file is left behind.
    for (const auto& p : Listing(root))
        EXPECT_EQ(p.find(".tq80-"), std::string::npos) << p;
}

// An empty result means the path is refused. "/a/../b" is refused rather than shortened to "/b",
// whereas repeated slashes and "." are simply removed.
TEST(IoPathGuardText, NormalizesAcceptablePaths)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/inq/control/00000001.prt", "/inq/control/00000001.prt"},
        {"inq//control/./x", "/inq/control/x"},
        {"/a/../b", ""},
        {"/a/b/", ""},
        {"a\\b", ""},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CPathGuard::Normalize(in), out) << in;
}

TEST(IoPathGuardText, MissingRootIsNotValid)
{
    kestrel::test::TempDir tmp;
    CPathGuard guard(tmp.Path() + "/none");
    EXPECT_FALSE(guard.Valid());
    std::string content;
    // Only failure is required here; the test leaves open which status a guard without a root
    // reports.
    EXPECT_NE(guard.ReadFile("/x", content), PathStatus::Ok);
    EXPECT_NE(guard.WriteFile("/x", "y"), PathStatus::Ok);
}

} // namespace

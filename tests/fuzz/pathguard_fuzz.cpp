// The server's path guard: any server path, read or written against a small
// tree with links that stay inside the root and links that try to leave it.
// A path is refused on its text or resolved below the root; nothing outside
// the root is read or changed; what a write stores a read of the same path
// gives back, and no temporary file stays behind.
//
// Input: one byte naming the operation (bit 0: write, else by its value a
// read, an append, a removal, emptying or listing a folder, a link, moving
// aside or making a folder), then the path, then (after a zero byte) the
// content to write or the second path.
#include "FuzzCheck.h"
#include "PathGuard.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSecret = "outside the root";

std::string ReadHostFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// root/: a/inside.txt, a/up -> .., deep -> a/up/a, out -> ../outside,
// abs -> / (absolute), loop -> loop, w/; outside/secret.txt beside it.
void BuildTree(const std::string& base)
{
    std::error_code ec;
    fs::remove_all(base, ec);
    fs::create_directories(base + "/root/a");
    fs::create_directories(base + "/root/w");
    fs::create_directories(base + "/outside");
    std::ofstream(base + "/root/a/inside.txt") << "inside";
    std::ofstream(base + "/outside/secret.txt") << kSecret;
    fs::create_directory_symlink("..", base + "/root/a/up");
    fs::create_directory_symlink("a/up/a", base + "/root/deep");
    fs::create_directory_symlink("../outside", base + "/root/out");
    fs::create_directory_symlink("/", base + "/root/abs");
    fs::create_symlink("loop", base + "/root/loop");
    fs::create_symlink("../outside/secret.txt", base + "/root/w/secret-link");
}

// The links of the tree, which a write in their place replaces.
const char* const kLinks[] = {"a/up", "deep", "out", "abs", "loop", "w/secret-link"};

bool LinksInPlace(const std::string& base)
{
    for (const char* l : kLinks)
        if (!fs::is_symlink(base + "/root/" + l))
            return false;
    return true;
}

void CheckOutsideUntouched(const std::string& base)
{
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(base + "/outside")) {
        ++entries;
        FUZZ_CHECK(e.path().filename() == "secret.txt");
    }
    FUZZ_CHECK(entries == 1);
    FUZZ_CHECK(ReadHostFile(base + "/outside/secret.txt") == kSecret);
    std::size_t top = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(base))
        ++top;
    FUZZ_CHECK(top == 2);
}

void CheckNoTemporaryFiles(const std::string& root)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        FUZZ_CHECK(it->path().filename().string().find(".tq80-") == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool write = data[0] & 1;
    std::string_view rest = fuzz::Text(data + 1, size - 1);
    const std::string_view path = fuzz::Field(rest);
    const std::string_view content = rest;

    // The text rules alone.
    const std::string normal = tq80::CPathGuard::Normalize(path);
    FUZZ_CHECK(tq80::CPathGuard::Split(path).empty() == normal.empty());
    if (!normal.empty()) {
        FUZZ_CHECK(normal.front() == '/');
        FUZZ_CHECK(normal.find("//") == std::string::npos && normal.find("/./") == std::string::npos);
        FUZZ_CHECK(normal.find('\\') == std::string::npos && normal.find('\0') == std::string::npos);
        for (const std::string& part : tq80::CPathGuard::Split(normal))
            FUZZ_CHECK(part != ".." && part != "." && !part.empty());
        FUZZ_CHECK(tq80::CPathGuard::Normalize(normal) == normal);
    }

    // The same path against the tree.
    static fuzz::ScratchDir scratch;
    const std::string& base = scratch.Path();
    BuildTree(base);
    tq80::CPathGuard guard(base + "/root");
    FUZZ_CHECK(guard.Valid());
    std::string got;
    const int op = data[0] >> 1;
    if (!write && op != 0) {
        std::size_t files = 0;
        switch (op % 8) {
        case 1:
            (void)guard.AppendFile(path, content);
            break;
        case 2:
            (void)guard.RemoveFile(path);
            break;
        case 3:
            (void)guard.RemoveContents(path, files);
            break;
        case 4:
            (void)guard.ForEachFile(path, [&](const std::string& rel, std::uint64_t size) {
                // Links are not followed: the file outside is never listed.
                FUZZ_CHECK(!rel.empty() && rel.front() != '/' && !rel.ends_with("secret.txt"));
            });
            break;
        case 5:
            if (guard.LinkFile(path, content) == tq80::PathStatus::Ok) {
                FUZZ_CHECK(guard.ReadFile(content, got) == tq80::PathStatus::Ok);
                FUZZ_CHECK(got != kSecret);
            }
            break;
        case 6:
            (void)guard.MoveAside(path);
            break;
        default:
            (void)guard.MakeDirectory(path);
            break;
        }
        CheckOutsideUntouched(base);
        return 0;
    }
    if (write) {
        const tq80::PathStatus st = guard.WriteFile(path, content);
        if (st == tq80::PathStatus::Ok) {
            FUZZ_CHECK(!normal.empty());
            // Read back the same way, unless the write replaced a link the
            // path itself went through (then the path leads elsewhere now).
            if (LinksInPlace(base)) {
                FUZZ_CHECK(guard.ReadFile(path, got) == tq80::PathStatus::Ok);
                FUZZ_CHECK(got == content);
            }
        }
        // (A client may name its own file like a temporary one.)
        if (path.find(".tq80-") == std::string_view::npos)
            CheckNoTemporaryFiles(base + "/root");
    } else if (guard.ReadFile(path, got) == tq80::PathStatus::Ok) {
        FUZZ_CHECK(!normal.empty());
        FUZZ_CHECK(got != kSecret);
    }
    CheckOutsideUntouched(base);
    return 0;
}

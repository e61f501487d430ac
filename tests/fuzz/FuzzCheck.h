// What the fuzz harnesses share: a property check that ends the run (so
// libFuzzer keeps the input as a crash and the replay fails), and a scratch
// folder for harnesses that go through files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

// Checks a property of the code under test; a failed one aborts with the
// condition's text.
#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);                 \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace fuzz {

// The input as text.
inline std::string_view Text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Takes the text up to the next separator byte off the front of rest (all
// of it when there is none): how a harness cuts one input into fields.
inline std::string_view Field(std::string_view& rest, char separator = '\0')
{
    std::size_t at = rest.find(separator);
    std::string_view field = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    return field;
}

// A folder of this process for harnesses that go through files, made once
// and removed at exit; in memory (/dev/shm) where there is one, as the
// harness runs thousands of times a second.
class ScratchDir
{
public:
    ScratchDir()
    {
        std::error_code ec;
        std::string base = std::filesystem::is_directory("/dev/shm", ec)
                               ? "/dev/shm"
                               : std::filesystem::temp_directory_path().string();
        std::string tmpl = base + "/kestrel-fuzz-XXXXXX";
        if (::mkdtemp(tmpl.data()))
            mPath = tmpl;
        FUZZ_CHECK(!mPath.empty());
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    [[nodiscard]] const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

} // namespace fuzz

// The settings files (machine.ini and profile.ini): any file text, and any
// section, value name and value written into it. Reading never fails; a
// profile value that is written reads back the same (its blanks around it
// aside), and writing it once more leaves the file as it was.
//
// Input: the file, the section, the value name and the value, separated by
// zero bytes.
#include "FuzzCheck.h"
#include "platform/Settings.h"

#include <fstream>
#include <iterator>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::ScratchDir scratch;
    const std::string file = scratch.Path() + "/profile.ini";

    std::string_view rest = fuzz::Text(data, size);
    const std::string_view content = fuzz::Field(rest);
    const std::string_view section = fuzz::Field(rest);
    const std::string_view name = fuzz::Field(rest);
    const std::string_view value = rest;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;

    // One file serves as both: the machine reader and the profile reader
    // share the syntax.
    kestrel::CSettingsStore store(file, file);
    (void)store.MachineValue(name);
    (void)store.MachineValues(section);
    (void)store.ViewerPath();
    (void)store.ProfileInt(section, name);
    store.SetProfileKey("Quillon");
    (void)store.ProfileText(section, name);

    if (!store.WriteProfileText(section, name, value))
        return 0;
    FUZZ_CHECK(store.ProfileText(section, name) == TrimBlanks(value));
    const std::string once = ReadAll(file);
    FUZZ_CHECK(store.WriteProfileText(section, name, value));
    FUZZ_CHECK(ReadAll(file) == once);
    FUZZ_CHECK(store.ProfileText(section, name) == TrimBlanks(value));
    return 0;
}

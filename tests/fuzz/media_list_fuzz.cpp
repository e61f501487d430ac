// Fuzz harness of the calibration media file reader. Three checks on every
// input:
//  1. the input as a fetched media file: the lists stay within their bounds
//     (64 entries, 255-character texts, no line break in a text, no "=" in
//     a name), and a file without the marker changes nothing;
//  2. the input as entries written the way the server writes them: reading
//     the file back gives the same names and code texts (write, then read,
//     gives the same);
//  3. the wizard built on what was read: every choice of paper and media
//     gives one setpagedevice line per option code, and every code is plain
//     (it goes into a PostScript string as it is).
#include "FuzzCheck.h"
#include "admin/CalibrationWizard.h"
#include "admin/MediaLists.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kestrel::CMediaLists;
using kestrel::MediaEntry;

void CheckList(const std::vector<MediaEntry>& list)
{
    FUZZ_CHECK(list.size() <= CMediaLists::kMaxEntries);
    for (const MediaEntry& e : list) {
        FUZZ_CHECK(e.name.size() <= CMediaLists::kMaxText);
        FUZZ_CHECK(e.codeText.size() <= CMediaLists::kMaxText);
        FUZZ_CHECK(e.name.find_first_of("=\n") == std::string::npos);
        FUZZ_CHECK(e.codeText.find('\n') == std::string::npos);
    }
}

bool PlainCode(const std::string& code)
{
    if (code.empty() || code.size() > 64)
        return false;
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '=' || c == '_' || c == '.'))
            return false;
    return true;
}

// Entries from the input's bytes, each one a line the reader takes as
// written: a name of printable characters without "=", not blank at its
// ends and not starting a comment or a section; a code text of printable
// characters not blank at its ends.
std::vector<MediaEntry> Entries(std::string_view& in, std::size_t count)
{
    auto text = [&](bool name) {
        std::string s;
        std::size_t n = in.empty() ? 0 : static_cast<unsigned char>(in.front()) % 24;
        if (!in.empty())
            in.remove_prefix(1);
        for (std::size_t i = 0; i < n && !in.empty(); ++i) {
            char c = static_cast<char>(0x20 + static_cast<unsigned char>(in.front()) % 0x5F);
            in.remove_prefix(1);
            if (name && c == '=')
                c = '-';
            s += c;
        }
        const std::size_t first = s.find_first_not_of(' ');
        s = first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1);
        if (name && !s.empty() && (s.front() == ';' || s.front() == '<' || s.front() == '['))
            s.front() = 'x';
        if (name && s.empty())
            s.push_back('n');
        return s;
    };
    std::vector<MediaEntry> entries;
    for (std::size_t i = 0; i < count && !in.empty(); ++i) {
        MediaEntry e;
        e.name = text(true);
        e.codeText = text(false);
        entries.push_back(std::move(e));
    }
    return entries;
}

void RoundTrip(const std::uint8_t* data, std::size_t size)
{
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t paperCount = in.empty() ? 0 : 1 + static_cast<unsigned char>(in.front()) % 8;
    if (!in.empty())
        in.remove_prefix(1);
    const auto paper = Entries(in, paperCount);
    const auto media = Entries(in, 6);
    if (paper.empty() || media.empty())
        return;
    std::string file = "%%BeginData:\r\n\r\n; written by the harness\r\n<tintwise-papersizes>\r\n";
    for (const MediaEntry& e : paper)
        file += e.name + "=" + e.codeText + "\r\n";
    file += "\r\n<tintwise-mediatypes>\r\n";
    for (const MediaEntry& e : media)
        file += "  " + e.name + "=" + e.codeText + "  \r\n";
    CMediaLists lists;
    FUZZ_CHECK(lists.LoadFetched(file));
    FUZZ_CHECK(lists.PaperSizes() == paper);
    FUZZ_CHECK(lists.MediaTypes() == media);
}

void WizardCodes(const CMediaLists& lists, const std::uint8_t* data, std::size_t size)
{
    static const kestrel::CMessageCatalog catalog; // no texts needed: the codes do not come from it
    kestrel::ManualClock clock;
    kestrel::DiagnosticLog log(clock, "");
    std::vector<kestrel::PaperSource> sources;
    for (std::size_t i = 0; i + 2 < size && sources.size() < 8; i += 3)
        sources.push_back({data[i] % 16u, data[i + 1] % 16u, (data[i + 2] & 1) != 0, "tray", "paper"});
    for (int mode :
         {kestrel::CCalibrationWizard::kPrinterTarget, kestrel::CCalibrationWizard::kScannerTarget}) {
        kestrel::CCalibrationWizard w(catalog, log, mode, lists, sources);
        FUZZ_CHECK(w.PaperList().size() == w.CopierSourceCount() + lists.PaperSizes().size());
        for (std::size_t p = 0; p < w.PaperList().size() && p < 16; ++p) {
            w.SelectPaper(static_cast<int>(p));
            for (std::size_t m = 0; m < w.MediaList().size() + 1 && m < 8; ++m) {
                w.SelectMedia(static_cast<int>(m));
                const auto codes = w.OptionCodes();
                FUZZ_CHECK(!codes.empty() && codes.front() == "OU=33");
                std::string expected;
                for (const std::string& c : codes) {
                    FUZZ_CHECK(PlainCode(c));
                    expected += "systemdict begin currentpagedevice /CAI1 known\r\n{<< /CAI1 (" + c +
                                ") >> setpagedevice} if end\r\n";
                }
                FUZZ_CHECK(w.BuildPageSetup() == expected);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::Text(data, size);
    CMediaLists lists;
    const bool loaded = lists.LoadFetched(text);
    FUZZ_CHECK(loaded == text.starts_with(CMediaLists::kMarker));
    if (!loaded) {
        FUZZ_CHECK(lists.PaperSizes().empty() && lists.MediaTypes().empty());
    } else {
        // A list the file does not provide is the built-in one: never empty.
        FUZZ_CHECK(!lists.PaperSizes().empty() && !lists.MediaTypes().empty());
    }
    CheckList(lists.PaperSizes());
    CheckList(lists.MediaTypes());
    for (std::string_view section : {CMediaLists::kPaperSection, CMediaLists::kMediaSection})
        if (auto entries = CMediaLists::ReadSection(text, section))
            CheckList(*entries);
    WizardCodes(lists, data, size);
    RoundTrip(data, size);
    return 0;
}

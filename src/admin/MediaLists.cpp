// The calibration paper sizes and media types (see MediaLists.h).
#include "admin/MediaLists.h"

#include "base/CatalogEntries.h"
#include "base/CheckedFormat.h"
#include "base/MessageCatalog.h"

namespace kestrel {

// Written in the form ReadSection reads, but without the marker LoadFetched asks for, so it goes
// straight to ReadSection. The names in angle brackets have to match the section names passed
// there, or the fallback lists come out empty.
const std::string_view CMediaLists::kBuiltInText = "\r\n"
                                                   "\r\n"
                                                   ";test\r\n"
                                                   "<tintwise-papersizes>\r\n"
                                                   "MaNuAl FeEd: Letter=PS-1,RF-0,IT-1\r\n"
                                                   "MaNuAl FeEd: SEF Letter=PS-1,RF-1,IT-1\r\n"
                                                   "MaNuAl FeEd: Legal=PS-3,RF-0,IT-1\r\n"
                                                   "MaNuAl FeEd: A4=PS-4,RF-0,IT-1\r\n"
                                                   "MaNuAl FeEd: SEF A4=PS-4,RF-1,IT-1\r\n"
                                                   "MaNuAl FeEd: Tabloid=PS-7,RF-0,IT-1\r\n"
                                                   "MaNuAl FeEd: A3=PS-9,RF-0,IT-1\r\n"
                                                   "MaNuAl FeEd: Leafkit=PS-4,RF-1,IT-1,MT-3\r\n"
                                                   "\r\n"
                                                   "\r\n"
                                                   "<tintwise-mediatypes>\r\n"
                                                   "NoRmAl Paper=\r\n"
                                                   "HeAvY Weight Paper=MT-3\r\n"
                                                   "SpEcIaL Heavy Paper=MT-4\r\n"
                                                   "CoAtEd Paper=MT-5\r\n";

namespace {

bool IsBlank(char c)
{
    // The carriage return counts as blank so that lines ending in CR LF lose it; the line feed is
    // already gone when ForEachLine hands a line over.
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string Cut(std::string_view s, std::size_t max)
{
    return std::string(s.substr(0, max));
}

// Calls f with each line of text, without its line feed.
template <typename F> void ForEachLine(std::string_view text, F f)
{
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        // f returns false to stop early. A last line without a line feed is still passed on, while
        // a text ending in one gives no extra empty line.
        if (!f(text.substr(0, end)))
            return;
        if (end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

bool IsCodeChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '=' || c == '_' || c == '.';
}

} // namespace

// None means the heading was not found; an empty list means it was found with no entries under it.
// LoadFetched uses the built-in section in both cases.
std::optional<std::vector<MediaEntry>> CMediaLists::ReadSection(std::string_view text,
                                                                std::string_view section)
{
    const std::string heading = "<" + std::string(section) + ">";
    std::optional<std::vector<MediaEntry>> entries;
    bool inside = false;
    ForEachLine(text, [&](std::string_view raw) {
        if (!inside) {
            // The heading may stand anywhere in a line, but its case must match. Text after it on
            // the same line is not read as an entry.
            if (raw.find(heading) != std::string_view::npos) {
                inside = true;
                entries.emplace();
            }
            return true;
        }
        // Tested on the untrimmed line, so only a bracket in the first column ends the section; an
        // indented "<" line is merely skipped below.
        if (!raw.empty() && (raw.front() == '<' || raw.front() == '['))
            return false; // the next section begins
        std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '<')
            return true;
        // The first "=" divides the line, and later ones stay in the code text. "MaNuAl FeEd:
        // A4=PS-4,RF-0,IT-1" gives the name "MaNuAl FeEd: A4" and the codes "PS-4,RF-0,IT-1";
        // "NoRmAl Paper=" is a valid entry with empty codes.
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return true;
        // Checked after blank lines, comments and lines without "=" are passed over, so only real
        // entries use up the limit. Further entries are dropped and those already read are kept.
        if (entries->size() >= kMaxEntries)
            return false;
        entries->push_back({Cut(line.substr(0, eq), kMaxText), Cut(line.substr(eq + 1), kMaxText)});
        return true;
    });
    return entries;
}

std::vector<std::string> CMediaLists::Codes(std::string_view codeText)
{
    std::vector<std::string> codes;
    while (true) {
        std::size_t comma = codeText.find(',');
        std::string_view code = Trim(codeText.substr(0, comma));
        // A code that fails is left out alone and its neighbours stay: "PS-4,,RF-1" gives PS-4 and
        // RF-1. An empty text runs the loop once and gives no codes.
        bool ok = !code.empty() && code.size() <= 64;
        for (char c : code)
            ok = ok && IsCodeChar(c);
        if (ok)
            codes.emplace_back(code);
        // Tested after the code is taken, so the last one, which has no comma behind it, is not
        // lost.
        if (comma == std::string_view::npos)
            break;
        codeText.remove_prefix(comma + 1);
    }
    return codes;
}

bool CMediaLists::LoadFetched(std::string_view file)
{
    // Returns before either list is touched, so a file without the marker leaves the current lists
    // as they were.
    if (!file.starts_with(kMarker))
        return false;
    std::string_view content = file.substr(kMarker.size());
    while (!content.empty() && (content.front() == ' ' || content.front() == '\t' ||
                                content.front() == '\r' || content.front() == '\n'))
        content.remove_prefix(1);
    // Each section falls back on its own: a file with paper sizes but no media types keeps its
    // sizes and gets the built-in media types.
    auto take = [&](std::string_view section) {
        auto fetched = ReadSection(content, section);
        if (fetched && !fetched->empty())
            return std::move(*fetched);
        return ReadSection(kBuiltInText, section).value_or(std::vector<MediaEntry>{});
    };
    mPaperSizes = take(kPaperSection);
    mMediaTypes = take(kMediaSection);
    return true;
}

std::string CMediaLists::FilePath(const CMessageCatalog& catalog, int copierType)
{
    // Checked before At is called; a copier type outside the table gives an empty path.
    if (copierType < 0 || copierType >= kCopierTypeFolders.Count())
        return {};
    const CatalogEntry folder = kCopierTypeFolders.At(copierType);
    // The folder goes in first and the file name second, so the catalog's format has to take them
    // in that order.
    return FormatChecked(CatalogText(catalog, kMiscMediaPathFormat),
                         {CatalogText(catalog, folder),
                          CatalogText(catalog, kMiscMediaFileName)});
}

} // namespace kestrel

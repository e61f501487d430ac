// Sections and keys of the option description (see OptionDescription.h).
#include "tickets/OptionDescription.h"

namespace kestrel {

namespace {

// Looks up sections and keys by searching the text directly, with no parsed form kept.
// FindSectionNames lists the headers, FindSectionText cuts out one section, and the two value
// functions search inside such a cut. Names are copied, but section texts and values are views
// into the caller's text, which must outlive them.
bool StartsLine(std::string_view text, std::size_t p)
{
    return p == 0 || text[p - 1] == '\n';
}

std::string_view LineRest(std::string_view text, std::size_t from)
{
    // A key at the very end of the text gives an empty value, which callers can tell from an
    // absent key.
    std::size_t end = text.find_first_of("\r\n", from);
    return text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

} // namespace

std::vector<std::string> FindSectionNames(std::string_view configuration)
{
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos < configuration.size()) {
        std::size_t open = configuration.find('[', pos);
        std::size_t close = configuration.find(']', pos);
        if (open == std::string_view::npos || close == std::string_view::npos)
            break;
        // In "a]\n[B]" the first round finds "[" at 3 and "]" at 1, adds nothing and goes on from
        // 2; the second round then finds B.
        if (close > open && StartsLine(configuration, open)) {
            std::string_view name = configuration.substr(open + 1, close - open - 1);
            if (!name.empty() && name.front() != '[' && name.find_first_of("\r\n") == std::string_view::npos)
                names.emplace_back(name);
        }
        // Past the "]" either way: a "]" ahead of the next "[" is stepped over.
        pos = close + 1;
    }
    return names;
}

std::optional<std::string_view> FindSectionText(std::string_view configuration, std::string_view name)
{
    std::string header = "[";
    header += name;
    header += "]";
    for (std::size_t p = configuration.find(header); p != std::string_view::npos;
         p = configuration.find(header, p + 1)) {
        // The same text inside a value is no header.
        if (!StartsLine(configuration, p))
            continue;
        // The line feed before the next header is left out: "[A]\nx=1\n[B]" gives "[A]\nx=1" for
        // A.
        std::size_t end = configuration.find("\n[", p + header.size());
        return configuration.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p);
    }
    return std::nullopt;
}

std::optional<std::string_view> SectionValue(std::string_view section, std::string_view key)
{
    // An empty key would match at position 0 and return the header line as its value.
    if (key.empty())
        return std::nullopt;
    // A match inside a line is passed over, so "min=" is not found in "xmin=3" and the search goes
    // on behind it.
    for (std::size_t p = section.find(key); p != std::string_view::npos; p = section.find(key, p + 1))
        if (StartsLine(section, p))
            return LineRest(section, p + key.size());
    return std::nullopt;
}

std::optional<std::string_view> SectionValueAnywhere(std::string_view section, std::string_view key)
{
    std::size_t p = key.empty() ? std::string_view::npos : section.find(key);
    if (p == std::string_view::npos)
        return std::nullopt;
    return LineRest(section, p + key.size());
}

} // namespace kestrel

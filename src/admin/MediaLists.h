// The paper sizes and media types the calibration targets can be printed
// on: read from the server's calibration media file of the copier type, with
// the built-in text standing in for a list the file does not provide.
//
// The media file is "%%BeginData:", then blanks, tabs and line breaks, then
// sections in the form
//     <tintwise-papersizes>
//     MaNuAl FeEd: A4=PS-4,RF-0,IT-1
// A section starts at the line holding "<name>" and ends before the next
// line that begins with "<" or "[" (or at the end). Its lines are trimmed of
// blanks; empty ones and those starting with ";" or "<" are skipped, as are
// those without "="; the text before the first "=" is the entry's name, the
// rest its option codes separated by commas (possibly none).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class CMessageCatalog;

struct MediaEntry
{
    std::string name;     // shown as written
    std::string codeText; // as written, e.g. "PS-4,RF-1,IT-1"

    bool operator==(const MediaEntry&) const = default;
};

class CMediaLists
{
public:
    static constexpr std::string_view kMarker = "%%BeginData:";
    static constexpr std::string_view kPaperSection = "tintwise-papersizes";
    static constexpr std::string_view kMediaSection = "tintwise-mediatypes";
    static constexpr std::size_t kMaxEntries = 64; // per list; further lines are not read
    static constexpr std::size_t kMaxText = 255;   // a name or a code text is cut to this
    // The built-in text, used for a list the media file does not provide.
    static const std::string_view kBuiltInText;

    // Loads both lists from a fetched media file. A file that is empty or
    // does not begin with the marker loads nothing (false; the lists keep
    // what they held). Otherwise each list comes from the file when its
    // section there has an entry, else from the built-in text.
    bool LoadFetched(std::string_view file);

    [[nodiscard]] const std::vector<MediaEntry>& PaperSizes() const { return mPaperSizes; }
    [[nodiscard]] const std::vector<MediaEntry>& MediaTypes() const { return mMediaTypes; }

    // The entries of one section; nullopt when the text has no such section.
    [[nodiscard]] static std::optional<std::vector<MediaEntry>> ReadSection(std::string_view text,
                                                                            std::string_view section);
    // A code text's option codes, in order: each trimmed, empty ones left
    // out, and only codes of letters, digits and "-", "=", "_", "." (at most
    // 64 characters), since each goes into a PostScript string as it is.
    [[nodiscard]] static std::vector<std::string> Codes(std::string_view codeText);
    // The server path of the media file of a copier type.
    [[nodiscard]] static std::string FilePath(const CMessageCatalog& catalog, int copierType);

private:
    std::vector<MediaEntry> mPaperSizes;
    std::vector<MediaEntry> mMediaTypes;
};

} // namespace kestrel

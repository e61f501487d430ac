// The message catalog: strings.txt read into 24 sections of numbered texts.
// Almost every text the console shows, and the server paths and command
// words it sends, come from here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kestrel {

// Section numbers, as the catalog file names them.
enum CatalogSection : int
{
    kSecMessageMessages = 0,
    kSecErrorMessages = 1,
    kSecCopierStatus = 2,
    kSecJobDetails = 3,
    kSecReprintOptions = 4,
    kSecFiles = 5,
    kSecErrorLog = 6,
    kSecSwatchline = 7,
    kSecAccounting = 8,
    kSecAdministration = 9,
    kSecTrays = 10,
    kSecChooser = 11,
    kSecTintwise = 12,
    kSecMiscellaneous = 13,
    kSecAppMessages = 14,
    kSecUserRights = 15,
    kSecCopierTypes = 16,
    kSecCopierPauseStatus = 17,
    kSecCopierPaperStrings = 18,
    kSecCopierPaperSizeStrings = 19,
    kSecCD_PaperSizes = 20,
    kSecCD_TrayNames = 21,
};

class CMessageCatalog
{
public:
    static constexpr int kSectionCount = 25;     // 22 to 24 have empty names
    static constexpr int kLastEntrySection = 23; // only 0 to 23 hold entries
    static constexpr int kSlotCount = 514;
    static constexpr int kSlotLimit = 512;
    static constexpr std::size_t kMaxFileBytes = 32768; // a file this size or larger is refused
    static constexpr std::size_t kMaxText = 255;

    CMessageCatalog();
    ~CMessageCatalog();
    CMessageCatalog(const CMessageCatalog&) = delete;
    CMessageCatalog& operator=(const CMessageCatalog&) = delete;

    // Reads the file at path by the catalog's rules; sets Loaded(). A
    // missing or unreadable file, anything but a regular file (a FIFO, a
    // device: refused without waiting), or a file of 32768 bytes or more, is
    // not loaded.
    bool LoadFile(const std::string& path);
    // Parses text as the file's content (parsing itself always succeeds).
    void Parse(std::string_view text);
    [[nodiscard]] bool Loaded() const { return mLoaded; }

    // The text of entry i of section s, or nullptr for none. An entry beyond
    // its section (or a section without entries) yields [MessageMessages] 0.
    [[nodiscard]] const char* GetText(int section, int entry) const;
    // Stores a copy of text (cut to 255 characters); false when refused:
    // section above 23, slot start(section) + entry at 512 or more, or a
    // growth of the section that would pass 512 slots in all. Growing a
    // section moves the slots of every later section up.
    bool Insert(int section, int entry, std::string_view text);

    // The section number of a name (compared without regard to case), or -1.
    // The empty name of the unused sections 22 to 24 matches nothing.
    [[nodiscard]] static int SectionByName(std::string_view name);
    [[nodiscard]] static std::string_view SectionName(int section);

    // The number of slots in use (the end of section 23).
    [[nodiscard]] int UsedSlots() const { return mStart[kLastEntrySection + 1]; }

private:
    // One line without its line break; section is where entry lines go (-1: ignored).
    void ParseLine(std::string_view line, int& section);

    bool mLoaded = false;
    mutable std::uint16_t mLastSection = 0; // diagnostics only
    mutable std::uint16_t mLastEntry = 0;
    std::uint16_t mHighestSection = 0; // highest section holding an entry
    std::uint16_t mHighestSlot = 0;    // highest slot in use
    // Entry s is the first slot of section s; section s ends where s + 1 starts.
    std::array<std::uint16_t, kSectionCount> mStart{};
    std::array<std::unique_ptr<std::string>, kSlotCount> mSlots;
};

// The application-wide lookup: the empty text when the catalog is not loaded
// or the entry is none.
[[nodiscard]] std::string CatalogText(const CMessageCatalog& catalog, int section, int entry);

} // namespace kestrel

// The reprint sheet's options without windows (see ReprintOptions.h).
#include "tickets/ReprintOptions.h"

#include "tickets/OptionDescription.h"

#include <map>

namespace kestrel {

// Turns a ticket and the server's option description into editable items, and writes the map and
// items back as one string. Load rebuilds the item list, so pointers handed out earlier by
// ChangedItems or SimpleItems go stale with it.
bool CReprintOptions::Load(std::string_view configuration, std::string_view ticketBody)
{
    mTicket = ParseTicket(ticketBody);
    // Cleared ahead of the early returns, so a load that stops there leaves no items of the
    // previous job behind.
    mSectionNames.clear();
    mItems.clear();
    if (mTicket.map.empty())
        return false;
    if (configuration.empty())
        return true;
    mSectionNames = FindSectionNames(configuration);
    mItems.resize(mSectionNames.size());
    // Counting needs a full pass of its own: with two items on one key, the first would otherwise
    // see a count of 1 and skip its shared reading.
    std::map<std::string, int, std::less<>> detectors;
    for (std::size_t i = 0; i < mSectionNames.size(); ++i) {
        mItems[i].LoadFromConfiguration(mSectionNames[i], configuration, mTicket.map);
        if (!mItems[i].IsBlank())
            ++detectors[mItems[i].DetectKey()];
    }
    // Items that share a key share its value as bits: each reads its own.
    for (CPropListItem& item : mItems)
        if (!item.IsBlank() && detectors[item.DetectKey()] > 1)
            item.ReadSharedChoice(mTicket.map);
    return true;
}

std::vector<const CPropListItem*> CReprintOptions::ChangedItems() const
{
    std::vector<const CPropListItem*> out;
    for (const CPropListItem& item : mItems)
        if (item.Changed())
            out.push_back(&item);
    return out;
}

std::vector<CPropListItem*> CReprintOptions::SimpleItems()
{
    std::vector<CPropListItem*> out;
    for (CPropListItem& item : mItems) {
        if (out.size() == kMaxSimpleEditors)
            break;
        if (item.IsSimple())
            out.push_back(&item);
    }
    return out;
}

std::string CReprintOptions::ReprintOptionString()
{
    return BuildReprintOptions(mTicket.map, mItems);
}

} // namespace kestrel

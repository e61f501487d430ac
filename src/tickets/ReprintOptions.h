// What the reprint sheet edits, without any window: the job's ticket read
// into the ticket option map, one configuration item per section of the
// server's option description, and the reprint option string written from
// both. The Advanced page lists Items(); the Simple page shows
// ChangedItems() and editors for SimpleItems().
#pragma once

#include "tickets/PropListItem.h"
#include "tickets/TicketOptionString.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class CReprintOptions
{
public:
    // The Simple page places editors for at most this many simple items.
    static constexpr std::size_t kMaxSimpleEditors = 5;

    // Reads the ticket body into the map and, when the map holds anything
    // and the configuration text is not empty, builds one item per section
    // name in order. Returns false for a ticket that yields an empty map
    // (missing, unreadable, or without options): the sheet closes then.
    bool Load(std::string_view configuration, std::string_view ticketBody);

    [[nodiscard]] const TicketOptionMap& Map() const { return mTicket.map; }
    [[nodiscard]] char Mode() const { return mTicket.mode; }
    [[nodiscard]] const std::vector<std::string>& SectionNames() const { return mSectionNames; }
    [[nodiscard]] std::vector<CPropListItem>& Items() { return mItems; }
    [[nodiscard]] const std::vector<CPropListItem>& Items() const { return mItems; }

    // The rows whose current value differs from its default, in order.
    [[nodiscard]] std::vector<const CPropListItem*> ChangedItems() const;
    // The first kMaxSimpleEditors items marked simple, in order.
    [[nodiscard]] std::vector<CPropListItem*> SimpleItems();

    // The reprint option string (BuildReprintOptions on the map and items).
    [[nodiscard]] std::string ReprintOptionString();

private:
    TicketOptions mTicket;
    std::vector<std::string> mSectionNames;
    std::vector<CPropListItem> mItems;
};

} // namespace kestrel

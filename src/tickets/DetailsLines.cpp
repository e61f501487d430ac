// The Simple page's job details lines (see DetailsLines.h).
#include "tickets/DetailsLines.h"

#include "base/CatalogEntries.h"
#include "base/CheckedFormat.h"
#include "base/MessageCatalog.h"
#include "tickets/DetailsSheetSteps.h"
#include "tickets/ReprintOptions.h"

namespace kestrel {

// Turns a job and its loaded options into coloured display lines, keeping nothing between calls.
// Labels come from the catalog, the job fills them in, and the options decide which items count as
// changed. Lines are returned in the order they are added, so moving a call moves the line.
std::vector<DetailsLine> BuildDetailsLines(const SheetJob& job, const CReprintOptions& options,
                                           const CMessageCatalog& catalog)
{
    std::vector<DetailsLine> lines;
    if (options.SectionNames().empty())
        return lines;
    const auto text = [&catalog](const CatalogEntry& e) { return CatalogText(catalog, e); };
    // Sets only text and colour; the background members keep their defaults, so these lines use
    // the window colour.
    const auto add = [&lines](std::string t, std::uint32_t colour) {
        DetailsLine line;
        line.text = std::move(t);
        line.colour = colour;
        lines.push_back(std::move(line));
    };
    add(FormatChecked(text(kJobSimpleNameFormat), {job.name}), kBlack);
    add(FormatChecked(text(kJobSimpleOwnerFormat), {job.owner}), kBlack);
    add(FormatChecked(text(kJobSimpleCountFormat), {job.count}), kBlack);
    add(std::string(), kChangeColour);
    add(text(kJobChangedHeading), kChangeColour);
    const std::vector<const CPropListItem*> changed = options.ChangedItems();
    for (const CPropListItem* item : changed)
        add("    " + item->Name() + "   " + item->CurrentValue(), kChangeColour);
    // Keeps the heading from standing over nothing when no option differs.
    if (changed.empty())
        add("    " + text(kJobNoChanges), kChangeColour);
    return lines;
}

} // namespace kestrel

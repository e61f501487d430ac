// Ticket paths, ticket bodies and control file contents (see ControlFiles.h).
#include "tickets/ControlFiles.h"

#include "base/MessageCatalog.h"

namespace kestrel {

// Composes the texts used to find, read and act on queued jobs, from the arguments alone and with
// no stored state. A job number becomes a ticket path, and the bytes of a fetched ticket become
// its option text. For control files, the catalog overload of JobActionContent looks up the
// command word and passes it to the other overload, which appends the number and suffix;
// ReprintContent builds its own line from a fixed tag.
std::string TicketPath(std::uint32_t jobNumber)
{
    std::string digits = std::to_string(jobNumber);
    // Job 42 becomes "000042". The check also keeps the unsigned subtraction from wrapping for
    // numbers of seven digits or more.
    if (digits.size() < 6)
        digits.insert(0, 6 - digits.size(), '0');
    digits.resize(6);
    return "/orvellia/queue/" + digits + ".jtk";
}

std::string TicketBody(std::string_view received)
{
    if (received.size() > kTicketBufferSize)
        received = received.substr(0, kTicketBufferSize);
    // Without a zero byte, find returns npos and substr keeps the whole view.
    received = received.substr(0, received.find('\0'));
    std::size_t marks = received.find("%%");
    if (marks == std::string_view::npos)
        return {};
    // The search starts at the mark, so line feeds of earlier lines are not taken for the end of
    // this one.
    std::size_t lf = received.find('\n', marks);
    if (lf == std::string_view::npos)
        return {};
    return std::string(received.substr(lf + 1));
}

CatalogEntry JobActionWord(JobAction action)
{
    switch (action) {
    case JobAction::kPause:
        return kJobCmdPause;
    case JobAction::kResume:
        return kJobCmdResume;
    case JobAction::kStop:
        return kJobCmdStop;
    case JobAction::kDelete:
        return kJobCmdDelete;
    case JobAction::kMove:
        return kJobCmdMove;
    }
    return kJobCmdPause;
}

std::string JobActionContent(JobAction action, std::string_view word, std::uint32_t jobNumber,
                             bool moveToPrintQueue)
{
    std::string content(word);
    switch (action) {
    case JobAction::kPause:
    case JobAction::kResume:
        break;
    case JobAction::kStop:
    case JobAction::kDelete:
        content += std::to_string(jobNumber);
        break;
    case JobAction::kMove:
        content += std::to_string(jobNumber);
        content += moveToPrintQueue ? ",3,1" : ",5,1";
        break;
    }
    return content;
}

std::string JobActionContent(const CMessageCatalog& catalog, JobAction action, std::uint32_t jobNumber,
                             bool moveToPrintQueue)
{
    const CatalogEntry word = JobActionWord(action);
    return JobActionContent(action, CatalogText(catalog, word), jobNumber,
                            moveToPrintQueue);
}

std::optional<std::string> ReprintContent(std::uint32_t jobNumber, std::string_view options)
{
    if (options.size() > kMaxReprintOptions)
        return std::nullopt;
    std::string content(kReprintTag);
    content += std::to_string(jobNumber);
    content += ',';
    content += options;
    // With the present constants the longest content is 30 + 10 + 1 + 4095 = 4136 characters, so
    // this check matters once the tag or the option limit grows.
    if (content.size() > kMaxControlContent)
        return std::nullopt;
    return content;
}

} // namespace kestrel

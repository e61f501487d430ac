// The server files of job work: the ticket file of a queued job, the text
// taken out of a fetched ticket, and the one-line contents of the control
// files that act on jobs. A control file's content has no line end and no
// terminating zero byte; its stored length is its character count.
#pragma once

#include "base/CatalogEntries.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

class CMessageCatalog;

// "/orvellia/queue/" + six digits + ".jtk": the job number in decimal,
// zeros in front up to six characters, a longer number cut to its first six
// (job 1234567 reads the ticket of job 123456).
[[nodiscard]] std::string TicketPath(std::uint32_t jobNumber);

// The ticket's option text: everything after the first line that holds
// "%%", up to the received length (a zero byte ends the text early). Empty
// when there is no "%%", or no line feed ends its line within the first
// 4096 bytes. Carriage returns stay where they are.
[[nodiscard]] std::string TicketBody(std::string_view received);
inline constexpr std::size_t kTicketBufferSize = 4096;

// The job actions of the job list page.
enum class JobAction
{
    kPause,
    kResume,
    kStop,
    kDelete,
    kMove
};

// The catalog entry with the action's command word.
[[nodiscard]] CatalogEntry JobActionWord(JobAction action);

// The content of a job action's control file: the command word, then for
// stop, delete and move the job number in decimal ("%ld"), and for move
// ",3,1" (to the print queue, for a job of the hold queue) or ",5,1" (to
// the hold queue). The word carries its own separator.
[[nodiscard]] std::string JobActionContent(JobAction action, std::string_view word, std::uint32_t jobNumber,
                                           bool moveToPrintQueue = false);
// The same with the word from the catalog.
[[nodiscard]] std::string JobActionContent(const CMessageCatalog& catalog, JobAction action,
                                           std::uint32_t jobNumber, bool moveToPrintQueue = false);

// The reprint control file: "%%CAI_CONTROL_TAG:REPRINT-JOB," + job number
// + "," + the reprint option string.
inline constexpr std::string_view kReprintTag = "%%CAI_CONTROL_TAG:REPRINT-JOB,";
// The most a control file the console stores may hold, and the longest
// reprint option string.
inline constexpr std::size_t kMaxControlContent = 4272;
inline constexpr std::size_t kMaxReprintOptions = 4095;
// None when the content would pass kMaxControlContent or the options
// kMaxReprintOptions: such a reprint is not sent, and never cut.
[[nodiscard]] std::optional<std::string> ReprintContent(std::uint32_t jobNumber, std::string_view options);

} // namespace kestrel

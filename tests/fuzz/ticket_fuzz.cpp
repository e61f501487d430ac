// The server's ticket option grammar and ticket files: any option string,
// read as a ticket (mode and tokens) and as a reprint's tokens. What parses
// is written again and parses to the same options; a ticket file the server
// writes reads back to the ticket it holds.
#include "FuzzCheck.h"
#include "model/ServerFiles.h"
#include "model/TicketOptions.h"

namespace {

using tq80::CTicketOptions;

bool Same(const CTicketOptions& a, const CTicketOptions& b)
{
    return a.Mode() == b.Mode() && a.Entries() == b.Entries();
}

void CheckWrittenReadsBack(const CTicketOptions& ticket)
{
    const std::string text = ticket.ToString();
    const auto again = CTicketOptions::ParseTicket(text);
    FUZZ_CHECK(again && Same(*again, ticket));
    const auto file = tq80::ReadTicketFile(tq80::TicketFileText(123456, ticket));
    FUZZ_CHECK(file && Same(*file, ticket));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::Text(data, size);

    if (const auto ticket = CTicketOptions::ParseTicket(text)) {
        for (const auto& [key, value] : ticket->Entries())
            FUZZ_CHECK(key.size() == 2 && !value.empty() && value.size() <= CTicketOptions::kMaxTokenValue);
        CheckWrittenReadsBack(*ticket);
    }

    if (const auto tokens = CTicketOptions::ParseTokens(text)) {
        // The tokens alone, written without a mode, read back the same.
        const std::string written = tokens->ToString().substr(1);
        const auto again = CTicketOptions::ParseTokens(written);
        FUZZ_CHECK(again && again->Entries() == tokens->Entries());
        // A reprint merges them into a job's ticket, which the server then
        // writes and must be able to read after a restart.
        CTicketOptions job = tq80::DefaultTicket();
        tq80::MergeWithinTicketFile(job, *tokens);
        FUZZ_CHECK(tq80::TicketFileText(1, job).size() <= tq80::kMaxTicketFile);
        CheckWrittenReadsBack(job);
    }
    return 0;
}

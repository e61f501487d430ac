// The files the simulated server keeps for the console to fetch, written
// exactly as the console's readers take them apart, and the reader of the
// configuration file the console stores back.
#pragma once

#include "Job.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tq80 {

// --- what the console can read ------------------------------------------------

// The console fetches each file into a buffer of fixed size, and its
// session queue gives a reply up as soon as less than 1040 bytes of that
// buffer are left while more is expected. However the bytes arrive, a file
// is read whole only when it leaves that much room, so every file served to
// the console stays within its buffer less 1040 bytes (a console that reads
// every file that fits its buffer reads these too).
inline constexpr std::size_t kConsoleReadRoom = 1040;
[[nodiscard]] constexpr std::size_t ServedLimit(std::size_t consoleBuffer)
{
    return consoleBuffer - kConsoleReadRoom;
}
inline constexpr std::size_t kMaxJobListFile = ServedLimit(65280);
inline constexpr std::size_t kMaxTicketFile = ServedLimit(4096);
inline constexpr std::size_t kMaxConfigFile = ServedLimit(10240);
inline constexpr std::size_t kMaxMediaFile = ServedLimit(10240); // fetched like the configuration
inline constexpr std::size_t kMaxAccountingFile = ServedLimit(512000);

// --- status reply text ------------------------------------------------------

struct StatusValues
{
    std::uint32_t pauseBits = 0; // 0 ready, 4 pause pending, 8 paused
    std::uint32_t copierType = 0;
    std::uint32_t stateWord = 0;
    std::uint32_t stateDetail = 0;
    std::uint32_t jobStorageFigure = 0; // jobs held
    std::uint32_t value8 = 0;           // sides printed since the server was installed
    std::uint32_t printFigure1 = 0;     // copy being printed (1-based; 0: nothing prints)
    std::uint32_t printFigure2 = 0;     // page of that copy
    std::uint32_t printFigure3 = 0;     // sheet of the job
    std::uint32_t jobListGeneration = 0;
    std::uint32_t rippingJobId = 0;
    std::uint32_t rippingPage = 0;
    std::uint32_t rippingDone = 0;                   // pages ripped, the unit of the job list's count
    std::uint32_t storageFree = 0, storageTotal = 0; // kilobytes
    std::uint32_t secondStorageFree = 0, secondStorageTotal = 0; // kilobytes, fonts and forms
    std::vector<std::uint32_t> trays; // code, paper, loaded for each tray (at most 8)
};

// "%%BeginData", one line of comma-separated hexadecimal values, "%%EndData".
[[nodiscard]] std::string StatusText(const StatusValues& v);

// --- job list -----------------------------------------------------------------

// The job list file: a marker line, then one line per job
//   flags,queue,number,spoolTime,"date",count,"creator","owner","kind","name"
// each ending in a line feed, every line after the first led by one blank.
// At most 100 jobs (with every text cut to its field, far within
// kMaxJobListFile).
[[nodiscard]] std::string JobListText(const std::vector<const SJob*>& jobs);
inline constexpr std::size_t kMaxListedJobs = 100;

// The sixth field, which the console shows as the job's creator: the
// application that printed it (%%Creator:), or for a stored form the text
// the console's status column shows for it. Never the error text: the
// console finds that in the accounting file.
[[nodiscard]] std::string JobCreatorText(const SJob& job);

// --- tickets --------------------------------------------------------------------

// Server path of a job's ticket: "/orvellia/queue/" + six digits + ".jtk".
[[nodiscard]] std::string TicketPath(std::uint32_t jobNumber);
// Server path of a job's data beside its ticket.
[[nodiscard]] std::string JobDataPath(std::uint32_t jobNumber);
// A "%%" line, then the option string.
[[nodiscard]] std::string TicketFileText(std::uint32_t jobNumber, const CTicketOptions& options);
// The console fetches a ticket into 4096 bytes and reads it whole or not
// at all: a ticket file stays within kMaxTicketFile.
// Merges the entries of extra into ticket that leave its file within
// kMaxTicketFile; false when one had to be left out.
bool MergeWithinTicketFile(CTicketOptions& ticket, const CTicketOptions& extra);
// The option string of a ticket file (the line after the first "%%" line).
[[nodiscard]] std::optional<CTicketOptions> ReadTicketFile(std::string_view text);

// The ticket every job starts from: a value for each key of the option
// description.
[[nodiscard]] CTicketOptions DefaultTicket();

// --- configuration file -----------------------------------------------------------

struct RightEntry
{
    std::string name;
    std::uint32_t mask = 0;
};

// The served file: "%%BeginData:", the password blocks, "[rights]" with one
// line per right, then the option description.
[[nodiscard]] std::string ConfigFileText(const std::string& adminPassword,
                                         const std::string& operatorPassword,
                                         const std::vector<RightEntry>& rights);
// The console fetches the configuration file into 10240 bytes; the file
// stays within kMaxConfigFile.
// The longest password the console's fields take.
inline constexpr std::size_t kMaxPassword = 32;
// The option description alone: one section per print option.
[[nodiscard]] std::string OptionDescription();

// What a stored configuration file brings: the password blocks it holds and
// its rights lines, up to the first zero byte. Read leniently: a missing marker,
// LF or CR LF, comment lines; missing parts stay absent. Block keys and the
// rights marker count only at the start of a line; a password longer than
// the console's 32 characters is left out (the level keeps its own).
struct StoredConfig
{
    std::optional<std::string> adminPassword;
    std::optional<std::string> operatorPassword;
    std::vector<RightEntry> rights;
};
[[nodiscard]] StoredConfig ReadStoredConfig(std::string_view text);

// --- accounting ---------------------------------------------------------------------

// The first two lines of the accounting file (each ending in CR LF).
[[nodiscard]] std::string AccountingHead();

struct AccountingRecord
{
    unsigned jobState = 0;
    int queue = kPrintQueue;
    std::uint32_t jobId = 0;
    std::int64_t spoolDate = 0;
    std::uint64_t size = 0;
    std::string creator, jobFor, creationDate, title;
    int jobError = 0;
    std::int64_t startTime = 0;
    long runTime = 0; // seconds
    std::string account;
    int copies = 1;
    int pages = 0, blackPages = 0, cmykPages = 0;
    std::string paperSize;
    bool collate = false;
    std::string specialMedia;
    bool manualFeed = false;
    std::string errorString;
};
// One record: 23 comma-separated fields, CR LF.
[[nodiscard]] std::string AccountingLine(const AccountingRecord& r);
// The accounting file cut to what the console can read: beyond
// kMaxAccountingRecords bytes the oldest records give way; the two leading
// lines stay.
inline constexpr std::size_t kMaxAccountingRecords = 400000;
[[nodiscard]] std::string KeepAccountingWithin(std::string file);
// The Job-State number of an accounting line (first field), or -1.
[[nodiscard]] long AccountingJobState(std::string_view line);

// --- calibration media ----------------------------------------------------------------

// The media file of one copier type: "%%BeginData:", then the paper sizes
// and media types the calibration targets can be printed on.
[[nodiscard]] std::string MediaFileText(int copierType);

// Paper size label of a paper code ("A4"), as the option description names it.
[[nodiscard]] std::string PaperLabel(long code);
// Media label of a media code ("Coated").
[[nodiscard]] std::string MediaLabel(long code);

} // namespace tq80

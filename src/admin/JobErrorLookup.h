// The end of the job list's error lookup: the last error record of one job
// in the downloaded accounting file, as the six texts of the Job Error
// dialog (name, owner, creator, date, time, error).
#pragma once

#include "admin/AccountingConverter.h"
#include "base/Prompts.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

// JobID, Spool-Date, Spool-Time, Creator, Job-For, Job-Title and
// Error-String of the failed jobs, comma-separated, each record ending in
// CR; nothing skipped (the file's marker and title lines have no error bit).
inline constexpr AccountingConversion kJobErrorConversion{kAcctJobId | kAcctSpoolDate | kAcctSpoolTime |
                                                              kAcctCreator | kAcctJobFor | kAcctJobTitle |
                                                              kAcctErrorString,
                                                          kRecordCr,
                                                          kFieldComma,
                                                          kFileTypeText,
                                                          true,
                                                          0};

// A text of this length or more is left empty.
inline constexpr std::size_t kJobErrorTextLimit = 127;

// The record's texts are those the Job Error dialog shows.
using JobErrorRecord = JobErrorTexts;

// The texts of the last error record of jobNumber in downloaded; each is
// notAvailable ([JobDetails] 29) when the job has no error record (also
// when the download failed or was empty). In the record found, a text that
// is empty or 127 characters or longer is left empty. The quotes of the
// quoted columns are removed. A record whose job number does not read (not
// 1 to 7 characters before the first comma) belongs to no job.
[[nodiscard]] JobErrorRecord FinishJobErrorLookup(std::string_view downloaded, std::int64_t jobNumber,
                                                  const ConsoleDateTimeFormats& formats,
                                                  std::string_view notAvailable);

} // namespace kestrel

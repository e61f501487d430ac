// The per-job rights of the job list: which jobs the current level sees and
// which actions it may take on each, from the rights table.
#pragma once

#include "admin/Rights.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrel {

struct JobRecord;

// The per-job evaluation of the job list: chooses the viewing rights by the
// job's owner (no owner: the "noown" pair; the console user's own jobs: the
// "own" pair; anyone else's: the "others" pair), ORs the job actions the
// level holds for the job's queue into job.actionMask (bits are only ever
// added), and returns whether the job is listed:
//   queue 0-4 (print queue) by view_pq_*, reprint/stop/del/move_pq_jobs;
//   queue 5 (hold queue)    by view_hq_*, reprint/stop/del/move_hq_jobs;
//   queue 6 (stored forms)  always listed, delete with admin;
//   queue above 6           always listed, no actions.
[[nodiscard]] bool JobAccess(JobRecord& job, const CRightsTable& rights, std::int32_t level,
                             std::string_view consoleUser);

// The fourteen job rights of one level, looked up once: what the job list
// needs to evaluate a hundred jobs without a hundred times fourteen lookups.
struct JobRights
{
    // Indexed by owner kind: 0 no owner, 1 the console user's own, 2 others.
    std::array<bool, 3> viewPrint{}, viewHold{};
    std::uint32_t printActions = 0; // kJobAction* bits on print-queue jobs
    std::uint32_t holdActions = 0;  // and on hold-queue jobs
    std::uint32_t storedActions = 0;

    [[nodiscard]] static JobRights Of(const CRightsTable& rights, std::int32_t level);
};
// The same evaluation as above on rights looked up beforehand.
[[nodiscard]] bool JobAccess(JobRecord& job, const JobRights& rights, std::string_view consoleUser);

} // namespace kestrel

// The per-job rights of the job list (see JobAccess.h).
#include "views/JobAccess.h"

#include "views/JobTable.h"

namespace kestrel {

JobRights JobRights::Of(const CRightsTable& rights, std::int32_t level)
{
    JobRights r;
    auto held = [&](std::string_view name) { return HasRight(rights, name, level); };
    auto bits = [&](std::string_view reprint, std::string_view stop, std::string_view del,
                    std::string_view move) {
        return (held(reprint) ? kJobActionReprint : 0u) | (held(stop) ? kJobActionStop : 0u) |
               (held(del) ? kJobActionDelete : 0u) | (held(move) ? kJobActionMove : 0u);
    };
    r.viewPrint = {held("view_pq_noown"), held("view_pq_own"), held("view_pq_others")};
    r.viewHold = {held("view_hq_noown"), held("view_hq_own"), held("view_hq_others")};
    r.printActions = bits("reprint_pq_jobs", "stop_pq_jobs", "del_pq_jobs", "move_pq_jobs");
    r.holdActions = bits("reprint_hq_jobs", "stop_hq_jobs", "del_hq_jobs", "move_hq_jobs");
    r.storedActions = held("admin") ? kJobActionDelete : 0u;
    return r;
}

bool JobAccess(JobRecord& job, const JobRights& rights, std::string_view consoleUser)
{
    // A job without owner takes the "noown" pair, the console user's own
    // jobs the "own" pair (never, while the console user name is empty),
    // everyone else's the "others" pair.
    const std::size_t kind = job.owner.Empty() ? 0 : job.owner.View() == consoleUser ? 1 : 2;
    if (job.queue > kQueueStored)
        return true;
    if (job.queue <= kQueueLastPrint) {
        job.actionMask |= rights.printActions;
        return rights.viewPrint[kind];
    }
    if (job.queue == kQueueHold) {
        job.actionMask |= rights.holdActions;
        return rights.viewHold[kind];
    }
    job.actionMask |= rights.storedActions; // queue 6: stored forms
    return true;
}

bool JobAccess(JobRecord& job, const CRightsTable& rights, std::int32_t level, std::string_view consoleUser)
{
    return JobAccess(job, JobRights::Of(rights, level), consoleUser);
}

} // namespace kestrel

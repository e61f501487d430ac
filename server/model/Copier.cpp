// The simulated copier (see Copier.h).
#include "Copier.h"

namespace tq80 {

namespace {

// Type 0 gets the default set, one A4 cassette and no hand feed, so FeedTray() turns a manual feed
// request there into an automatic choice.
std::vector<STray> TraysOfType(int type)
{
    // code, paper, loaded: a hand feed, then the cassettes the model has.
    switch (type) {
    case 1:
        return {{kTrayManualFeed, 1, true}, {1, 1, true}, {2, 4, true}};
    case 2:
        return {{kTrayManualFeed, 4, true}, {1, 1, true}, {2, 4, true}, {3, 9, true}, {4, 7, false}};
    case 3:
    case 4:
    case 5:
    case 8:
    case 13:
        return {{kTrayBypass, 4, true}, {1, 4, true}, {2, 4, true}, {3, 9, true}};
    case 6:
    case 7:
    case 10:
    case 11:
        return {{kTrayManualFeed, 4, true}, {1, 1, true}, {2, 4, true}, {3, 9, true}, {14, 4, true}};
    case 9:
        return {{kTrayBypass, 4, true}, {1, 4, true}, {2, 9, true}};
    case 12:
        return {{kTrayBypass, 4, true}, {1, 4, true}, {2, 9, true}, {15, 4, true}};
    case 14:
        return {{kTrayManualFeed, 4, true}, {1, 4, true}, {2, 1, true}};
    default:
        return {{1, 4, true}};
    }
}

bool IsHandFeed(std::uint32_t code)
{
    return code == kTrayManualFeed || code == kTrayBypass;
}

// Packs tray and paper into four bits each below the state: A4 (4) missing in tray 2 gives 0x3724.
// The masks keep a larger code from spilling into the state bits.
std::uint32_t PaperWord(std::uint32_t state, std::uint32_t tray, std::uint32_t paper)
{
    return (state << 8) | ((tray & 0x0F) << 4) | (paper & 0x0F);
}

} // namespace

CCopier::CCopier(int type, const std::vector<std::uint32_t>& trays) : mType(type < 0 || type > 14 ? 0 : type)
{
    if (trays.empty()) {
        mTrays = TraysOfType(mType);
    } else {
        // Takes whole triples only, so leftover values at the end are dropped: seven values make
        // two trays.
        for (std::size_t i = 0; i + 2 < trays.size(); i += 3)
            mTrays.push_back({trays[i], trays[i + 1], trays[i + 2] != 0, true});
    }
}

std::vector<std::uint32_t> CCopier::TrayValues() const
{
    std::vector<std::uint32_t> v;
    for (const STray& t : mTrays) {
        v.push_back(t.code);
        v.push_back(t.paper);
        v.push_back(t.present && t.loaded ? 1 : 0);
    }
    return v;
}

// The entry stays in the list with its paper and loaded flag, so LoadTray() or ClearAll() can
// bring it back; until then StopCondition() can report it.
bool CCopier::RemoveTray(std::uint32_t code)
{
    for (STray& t : mTrays)
        if (t.code == code) {
            t.present = false;
            return true;
        }
    return false;
}

bool CCopier::EmptyTray(std::uint32_t code)
{
    for (STray& t : mTrays)
        if (t.code == code) {
            t.loaded = false;
            return true;
        }
    return false;
}

bool CCopier::LoadTray(std::uint32_t code, int paper)
{
    for (STray& t : mTrays)
        if (t.code == code) {
            t.loaded = true;
            t.present = true;
            // Only values that fit the state word's four paper bits are taken; others, -1 among
            // them, leave the size as it was.
            if (paper >= 0 && paper <= 15)
                t.paper = static_cast<std::uint32_t>(paper);
            return true;
        }
    return false;
}

void CCopier::ClearAll()
{
    mJam = mDoorOpen = mNoToner = false;
    mCheckDetail = 0;
    for (STray& t : mTrays)
        t.present = t.loaded = true;
}

// The order of the checks is the priority, since the word has room for one state: with the door
// open and paper jammed, the door is reported.
std::uint32_t CCopier::StopCondition() const
{
    if (mCheckDetail)
        return kStCheckMachine << 8;
    if (mDoorOpen)
        return kStDoorOpen << 8;
    if (mJam)
        return kStPaperJam << 8;
    if (mNoToner)
        return kStNoToner << 8;
    for (const STray& t : mTrays)
        if (!t.present)
            return PaperWord(kStTrayMissing, t.code, t.paper);
    return 0;
}

// A non-null result points into mTrays and comes with problem 0; null comes with the state word to
// report.
const STray* CCopier::FeedTray(long it, std::uint32_t paper, std::uint32_t& problem) const
{
    problem = 0;
    if (it == 1) {
        for (const STray& t : mTrays)
            if (IsHandFeed(t.code)) {
                if (!t.loaded)
                    problem = PaperWord(kStPaperMissing, t.code, paper);
                return t.loaded ? &t : nullptr;
            }
        // No hand feed on this model: take the paper from a cassette.
        it = 0;
    }
    if (it >= 3) {
        // Ticket value 5 means tray 3. The named tray is used whatever size it holds.
        std::uint32_t code = static_cast<std::uint32_t>(it - 2);
        for (const STray& t : mTrays)
            if (t.code == code) {
                if (!t.present)
                    problem = PaperWord(kStTrayMissing, t.code, paper);
                else if (!t.loaded)
                    problem = PaperWord(kStPaperMissing, t.code, paper);
                return problem ? nullptr : &t;
            }
        it = 0; // a tray this model lacks: choose automatically
    }
    // The first loaded cassette of the right size wins; the first empty one is remembered for the
    // error. On a type 2 copier with its own trays, Tabloid (7) finds only the empty tray 4 and
    // gives 0x3747, while Legal (3) matches no tray, so cassette 1 is named: 0x3713.
    const STray* empty = nullptr;
    for (const STray& t : mTrays) {
        if (IsHandFeed(t.code) || !t.present || t.paper != paper)
            continue;
        if (t.loaded)
            return &t;
        if (!empty)
            empty = &t;
    }
    // Ask for the paper in the tray that holds that size, else in the first
    // cassette.
    std::uint32_t tray = empty ? empty->code : 1;
    if (!empty)
        for (const STray& t : mTrays)
            if (!IsHandFeed(t.code)) {
                tray = t.code;
                break;
            }
    problem = PaperWord(kStPaperMissing, tray, paper);
    return nullptr;
}

} // namespace tq80

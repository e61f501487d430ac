// The copier behind the simulated print server: its model, its paper trays
// and the conditions that stop it (jam, open door, no toner, a missing tray,
// a machine check). The print engine asks it for paper and reports what it
// is doing; the copier turns that into the status reply's state word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tq80 {

// State codes of the state word (bits 8 to 14).
enum CopierState : std::uint32_t
{
    kStIdle = 0x00,
    kStBusy = 0x10,
    kStFeeding = 0x11,
    kStMagenta = 0x12,
    kStCyan = 0x13,
    kStYellow = 0x14,
    kStBlack = 0x15,
    kStFusing = 0x16,
    kStAdjusting = 0x17, // calibrating
    kStFinishing = 0x19,
    kStInitialising = 0x21,
    kStWarmingUp = 0x22,
    kStStandby = 0x24,
    kStDoorOpen = 0x32,
    kStPaperJam = 0x33,
    kStNoToner = 0x35,
    kStPaperMissing = 0x37, // paper code in bits 0-3, tray code in bits 4-7
    kStTrayMissing = 0x38,  // the same
    kStCheckMachine = 0x39, // with the state detail
};

// Tray codes as the console names them: 1 to 11 numbered trays, 12 manual
// feed, 13 bypass, 14 large capacity tray, 15 paper deck.
inline constexpr std::uint32_t kTrayManualFeed = 12;
inline constexpr std::uint32_t kTrayBypass = 13;

struct STray
{
    std::uint32_t code = 1;
    std::uint32_t paper = 4; // paper code (1 Letter, 3 Legal, 4 A4, 7 Tabloid, 9 A3 ...)
    bool loaded = true;
    bool present = true;
};

class CCopier
{
public:
    // type 0 to 14; trays (code, paper, loaded triples) replace the type's
    // own set when not empty.
    CCopier(int type, const std::vector<std::uint32_t>& trays);

    [[nodiscard]] int Type() const { return mType; }
    [[nodiscard]] const std::vector<STray>& Trays() const { return mTrays; }
    // code, paper, loaded for each tray; a missing tray reports no paper.
    [[nodiscard]] std::vector<std::uint32_t> TrayValues() const;

    // Conditions set by the operator (the command channel) or by printing.
    void Jam() { mJam = true; }
    void OpenDoor() { mDoorOpen = true; }
    void TonerOut() { mNoToner = true; }
    // false when there is no such tray.
    bool RemoveTray(std::uint32_t code);
    bool EmptyTray(std::uint32_t code);
    bool LoadTray(std::uint32_t code, int paper); // paper -1: keep
    void CheckMachine(std::uint32_t detail) { mCheckDetail = detail ? detail : 1; }
    // Everything fixed: jam cleared, door shut, toner in, trays in and full.
    void ClearAll();

    // The state word of a condition that stops printing (0 when none).
    [[nodiscard]] std::uint32_t StopCondition() const;
    [[nodiscard]] std::uint32_t StateDetail() const { return mCheckDetail; }

    // The tray that feeds a job asking for paper through ticket tray
    // value it (0 automatic, 1 manual feed, k + 2 tray k). On failure
    // problem is the paper-missing or tray-missing state word.
    [[nodiscard]] const STray* FeedTray(long it, std::uint32_t paper, std::uint32_t& problem) const;

private:
    int mType;
    std::vector<STray> mTrays;
    bool mJam = false;
    bool mDoorOpen = false;
    bool mNoToner = false;
    std::uint32_t mCheckDetail = 0;
};

} // namespace tq80

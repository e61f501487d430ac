// The idle copier (see IdleModel.h).
#include "IdleModel.h"

#include <cstdio>
#include <vector>

namespace tq80 {

namespace {

// Job storage in kilobytes: 2 GB, a tenth in use.
constexpr std::uint32_t kStorageTotal = 2000000;
constexpr std::uint32_t kStorageFree = 1800000;

struct Tray
{
    std::uint32_t code;   // [CD_TrayNames] item
    std::uint32_t paper;  // [CD_PaperSizes] item
    std::uint32_t loaded; // non-zero: paper in the tray
};
constexpr Tray kTrays[] = {{0, 1, 1}, {1, 2, 1}, {2, 3, 0}};

} // namespace

CIdleModel::CIdleModel(const SimOptions& options)
    : mCopierType(static_cast<std::uint32_t>(options.copierType) & 0x0F)
{
}

std::string CIdleModel::StatusText()
{
    std::vector<std::uint32_t> values = {
        0, // pauseBits: ready
        5, // formatVersion
        1,
        0,           // groupCount, then that many group values
        mCopierType, // copierType
        0x0000,      // stateWord: state code 0, idle
        0,           // stateDetail
        0,           // jobStorageFigure: jobs held
        0,           // value8
        0,
        0,
        0, // printFigure1-3: nothing printing
        1, // jobListGeneration: the (empty) list never changes
        0,
        0,
        0, // rippingJobId, rippingPage, rippingDone
        kStorageFree,
        kStorageTotal,
        0,
        0, // secondStorageFree, secondStorageTotal
        static_cast<std::uint32_t>(std::size(kTrays)),
    };
    for (const Tray& t : kTrays) {
        values.push_back(t.code);
        values.push_back(t.paper);
        values.push_back(t.loaded);
    }
    std::string text = "%%BeginData\n";
    char buf[16];
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%x" : ",%x", values[i]);
        text += buf;
    }
    text += "\n%%EndData";
    return text;
}

void CIdleModel::OnStored(const std::string& serverPath, const std::string& content)
{
    ++mStored;
}

} // namespace tq80

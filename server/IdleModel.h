// The simplest print server behind the services: a copier that stands idle
// with three loaded trays and nothing in its queues. Stored files stay in
// the file tree as written; nothing acts on them. It serves until the full
// copier and job model is in place, and wherever a test needs a server that
// does nothing by itself.
#pragma once

#include "Options.h"
#include "ServerModel.h"

#include <cstdint>
#include <string>

namespace tq80 {

class CIdleModel : public ServerModel
{
public:
    explicit CIdleModel(const SimOptions& options);

    // "%%BeginData", a line of comma-separated hexadecimal values in the
    // order the console reads them, "%%EndData".
    [[nodiscard]] std::string StatusText() override;
    void OnStored(const std::string& serverPath, const std::string& content) override;

    [[nodiscard]] unsigned long StoredCount() const { return mStored; }

private:
    std::uint32_t mCopierType;
    unsigned long mStored = 0;
};

} // namespace tq80

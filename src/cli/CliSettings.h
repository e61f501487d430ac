// The settings as one `kestrel` session sees them: the console's own
// machine.ini and profile.ini, with the command line's choices laid over
// them. --stream-port and --status-port stand in for machine.ini's ports,
// and when the command line names its server the profile's remembered
// server is hidden, so start-up does not connect to it first. The command
// line never writes the profile: the console's remembered server and beep
// switch stay the user's.
#pragma once

#include "base/AppSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel::cli {

class CCliSettings final : public IAppSettings
{
public:
    explicit CCliSettings(IAppSettings& base) : mBase(base) {}

    void SetPortOverrides(std::optional<std::uint16_t> stream, std::optional<std::uint16_t> status)
    {
        mStreamPort = stream;
        mStatusPort = status;
    }
    // While hidden, the remembered server reads as absent.
    void HideRememberedServer(bool hide) { mHideRemembered = hide; }

    bool SetRegistryRoot(std::string_view root) override { return mBase.SetRegistryRoot(root); }
    [[nodiscard]] std::string RegistryRoot() const override { return mBase.RegistryRoot(); }
    [[nodiscard]] std::optional<std::string> MachineValue(std::string_view name) const override;
    [[nodiscard]] std::optional<std::string> MachineValueIn(std::string_view keyPath,
                                                            std::string_view name) const override
    {
        return mBase.MachineValueIn(keyPath, name);
    }
    [[nodiscard]] bool LoadCatalog(CMessageCatalog& catalog) const override
    {
        return mBase.LoadCatalog(catalog);
    }
    void SetProfileKey(std::string_view key) override { mBase.SetProfileKey(key); }
    [[nodiscard]] std::string ProfileText(std::string_view section, std::string_view name) const override;
    [[nodiscard]] int ProfileInt(std::string_view section, std::string_view name) const override
    {
        return mBase.ProfileInt(section, name);
    }
    bool WriteProfileText(std::string_view, std::string_view, std::string_view) override { return false; }
    bool WriteProfileInt(std::string_view, std::string_view, int) override { return false; }

private:
    IAppSettings& mBase;
    std::optional<std::uint16_t> mStreamPort;
    std::optional<std::uint16_t> mStatusPort;
    bool mHideRemembered = false;
};

} // namespace kestrel::cli

// The registry and the profile as core sees them: machine values under the
// registry root, the catalog found through "ViewerPath", and the per-user
// profile values (the last server, the beep switch). The settings store of
// platform/ implements it over machine.ini and profile.ini; tests keep the
// values in maps.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

class CMessageCatalog;

class IAppSettings
{
public:
    virtual ~IAppSettings() = default;

    // The registry root under which machine values are read; false (root
    // unchanged) when the text is too long for it.
    virtual bool SetRegistryRoot(std::string_view root) = 0;
    [[nodiscard]] virtual std::string RegistryRoot() const = 0;
    // A machine value under the current root; none when missing.
    [[nodiscard]] virtual std::optional<std::string> MachineValue(std::string_view name) const = 0;
    // A machine value of any key path (the download's sender name lives in
    // the key "<root>0"); none when missing.
    [[nodiscard]] virtual std::optional<std::string> MachineValueIn(std::string_view keyPath,
                                                                    std::string_view name) const = 0;
    // Loads the catalog from the folder "ViewerPath" names; false when the
    // value is missing or the file is not loaded.
    [[nodiscard]] virtual bool LoadCatalog(CMessageCatalog& catalog) const = 0;

    // The profile: its key, and values by section and name. A missing value
    // reads as the empty text or 0. Writes are stored at once; false when
    // the profile cannot be written.
    virtual void SetProfileKey(std::string_view key) = 0;
    [[nodiscard]] virtual std::string ProfileText(std::string_view section, std::string_view name) const = 0;
    [[nodiscard]] virtual int ProfileInt(std::string_view section, std::string_view name) const = 0;
    virtual bool WriteProfileText(std::string_view section, std::string_view name,
                                  std::string_view value) = 0;
    virtual bool WriteProfileInt(std::string_view section, std::string_view name, int value) = 0;
};

} // namespace kestrel

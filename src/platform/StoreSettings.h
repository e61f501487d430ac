// The application object's view of the settings store: machine.ini stands in
// for the registry, profile.ini for the per-user profile.
#pragma once

#include "base/AppSettings.h"
#include "platform/Settings.h"

namespace kestrel {

// Adapts a CSettingsStore to the IAppSettings interface, so code that holds the interface needs no
// knowledge of the store. Each call goes straight to the referenced store and nothing is cached
// here, so a root or profile key set through this object also applies to direct users of that
// store. The store is not owned and must outlive this object.
class CStoreSettings final : public IAppSettings
{
public:
    explicit CStoreSettings(CSettingsStore& store) : mStore(store) {}

    bool SetRegistryRoot(std::string_view root) override { return mStore.SetRegistryRoot(root); }
    [[nodiscard]] std::string RegistryRoot() const override { return mStore.RegistryRoot(); }
    [[nodiscard]] std::optional<std::string> MachineValue(std::string_view name) const override
    {
        return mStore.MachineValue(name);
    }
    [[nodiscard]] std::optional<std::string> MachineValueIn(std::string_view keyPath,
                                                            std::string_view name) const override
    {
        return mStore.MachineValueIn(keyPath, name);
    }
    [[nodiscard]] bool LoadCatalog(CMessageCatalog& catalog) const override
    {
        // The qualified name is needed: inside the class, plain LoadCatalog finds this member,
        // which hides the free function.
        return kestrel::LoadCatalog(catalog, mStore);
    }
    void SetProfileKey(std::string_view key) override { mStore.SetProfileKey(key); }
    [[nodiscard]] std::string ProfileText(std::string_view section, std::string_view name) const override
    {
        return mStore.ProfileText(section, name);
    }
    // No fallback can be passed, so a missing value and a stored 0 both read as 0.
    [[nodiscard]] int ProfileInt(std::string_view section, std::string_view name) const override
    {
        return mStore.ProfileInt(section, name);
    }
    bool WriteProfileText(std::string_view section, std::string_view name, std::string_view value) override
    {
        return mStore.WriteProfileText(section, name, value);
    }
    bool WriteProfileInt(std::string_view section, std::string_view name, int value) override
    {
        return mStore.WriteProfileInt(section, name, value);
    }

private:
    CSettingsStore& mStore;
};

} // namespace kestrel

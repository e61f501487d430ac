// The settings store: what the console kept in the registry (one machine-wide
// key with the catalog folder, and the download's printer key) and in the
// framework's per-user profile (the last server, the error beep).
//
// machine.ini stands in for the local-machine hive. Its sections are key
// paths as the program names them, without the trailing backslash
//     [SOFTWARE\Quillon\Kestrel Viewer v1.0]
//     ViewerPath = /usr/share/kestrel-viewer/
// Backslashes are literal; section and value names compare without regard to
// (ASCII) case and without the blanks around them (a section name also
// without backslashes at its end), in reading and writing alike; a value is
// the text after "=" with the blanks around it trimmed; lines starting with ";" or "#" are comments. Where a name occurs
// twice the later one counts.
//
// profile.ini holds the profile in sections
//     [Software\<profile key>\Kestrel Viewer v1.0\<section>]
// with the same syntax. Every read goes to the file; every write re-reads
// it, changes the one value in place (other sections, values and comments
// are kept) and replaces the file atomically (temporary file in the same
// folder, fsync, rename). The temporary file is unnamed while it is written,
// so a killed write leaves nothing behind; where the file system cannot do
// that, leftovers are removed the next time a store is created.
//
// The registry root holds at most 63 characters. A longer root is refused
// whole: SetRegistryRoot returns false and the previous root stays in use,
// so a cut root can never name some other key.
//
// Standard library and POSIX only (no Qt), so it is simple to test.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel {

class CMessageCatalog;

struct SettingsLocations
{
    std::string machineFile; // machine.ini in use (it may not exist)
    std::string profileFile; // profile.ini (created by the first write)
};

class CSettingsStore
{
public:
    static constexpr std::string_view kBuiltInRoot = "SOFTWARE\\Quillon\\Kestrel Viewer v1.0\\";
    static constexpr std::size_t kMaxRoot = 63;
    static constexpr std::string_view kApplicationName = "Kestrel Viewer v1.0";

    // Reads one environment variable; nullptr when unset (std::getenv fits).
    using EnvLookup = std::function<const char*(const char*)>;

    // Where the two files are. With KESTREL_CONFIG_DIR set (and not empty)
    // both are in that folder. Otherwise machine.ini is the first existing
    // <dir>/kestrel-viewer/machine.ini over the absolute folders of
    // XDG_CONFIG_DIRS (default /etc/xdg), else
    // <installDataDir>/kestrel-viewer/machine.ini; profile.ini is
    // <XDG_CONFIG_HOME or ~/.config>/kestrel-viewer/profile.ini.
    [[nodiscard]] static SettingsLocations Locate(const EnvLookup& env, const std::string& installDataDir);
    // Locate with the process environment and the installed data folder.
    [[nodiscard]] static SettingsLocations LocateFromEnvironment();
    // The installed data folder: beside the running program
    // (<its folder>/<bin-to-data path>, e.g. bin/../share) when that holds
    // kestrel-viewer/machine.ini, so an install into another prefix
    // (cmake --install --prefix) finds its own files; else the folder the
    // program was built to be installed with.
    [[nodiscard]] static std::string InstallDataDir();
    // The same rule for a given program path, relative path and built-in folder.
    [[nodiscard]] static std::string InstallDataDirFor(const std::string& programPath,
                                                       const std::string& binToData,
                                                       const std::string& builtIn);

    // The files from LocateFromEnvironment().
    CSettingsStore();
    explicit CSettingsStore(SettingsLocations locations);
    CSettingsStore(std::string machineFile, std::string profileFile);

    [[nodiscard]] const std::string& MachineFile() const { return mLocations.machineFile; }
    [[nodiscard]] const std::string& ProfileFile() const { return mLocations.profileFile; }

    // The registry root, initially kBuiltInRoot.
    [[nodiscard]] const std::string& RegistryRoot() const { return mRoot; }
    // False (root unchanged) for a text of more than 63 characters.
    bool SetRegistryRoot(std::string_view root);

    // A value of the key named by the registry root; nullopt when the file,
    // the section or the value is missing.
    [[nodiscard]] std::optional<std::string> MachineValue(std::string_view name) const;
    // A value of any key path (a trailing backslash of keyPath is ignored).
    [[nodiscard]] std::optional<std::string> MachineValueIn(std::string_view keyPath,
                                                            std::string_view name) const;
    // Every value of a key, in file order (names as written).
    [[nodiscard]] std::vector<std::pair<std::string, std::string>>
    MachineValues(std::string_view keyPath) const;
    // "ViewerPath" under the root, the folder of strings.txt, always ending
    // with "/"; nullopt when missing or empty.
    [[nodiscard]] std::optional<std::string> ViewerPath() const;

    // The profile key ([Miscellaneous] 14). Until one is set, profile
    // sections are the bare section names.
    void SetProfileKey(std::string_view key) { mProfileKey = key; }
    [[nodiscard]] const std::string& ProfileKey() const { return mProfileKey; }
    // "Software\<key>\Kestrel Viewer v1.0\<section>".
    [[nodiscard]] std::string ProfileSectionPath(std::string_view section) const;

    // A missing value reads as fallback ("" and 0 unless given). An integer
    // value that is not a decimal number reads as fallback too.
    [[nodiscard]] std::string ProfileText(std::string_view section, std::string_view name,
                                          std::string_view fallback = {}) const;
    [[nodiscard]] int ProfileInt(std::string_view section, std::string_view name, int fallback = 0) const;
    // False when the file could not be written (nothing changed then), or
    // when the section, name or value cannot be stored as one line: a line
    // break anywhere, "]" in the section or the profile key, "=" in the name, an empty name or
    // one starting with "[", ";" or "#". Blanks around a value are not kept.
    bool WriteProfileText(std::string_view section, std::string_view name, std::string_view value);
    bool WriteProfileInt(std::string_view section, std::string_view name, int value);

    // Removes what a profile write that was killed may have left beside the
    // profile (its temporary files); done when the store is created.
    void RemoveLeftoverTemporaries() const;

private:
    SettingsLocations mLocations;
    std::string mRoot{kBuiltInRoot};
    std::string mProfileKey;
};

// Loads the catalog from ViewerPath + "strings.txt" under the current root;
// false when ViewerPath is missing or the file is not loaded.
[[nodiscard]] bool LoadCatalog(CMessageCatalog& catalog, const CSettingsStore& settings);

} // namespace kestrel

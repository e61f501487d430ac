// The settings store: machine.ini and profile.ini read and written as INI
// text. See Settings.h for the file layout.
#include "platform/Settings.h"

#include "base/AsciiText.h"
#include "base/MessageCatalog.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KESTREL_INSTALL_DATADIR
#error "KESTREL_INSTALL_DATADIR must name the installed data folder"
#endif
#ifndef KESTREL_BIN_TO_DATADIR
#error "KESTREL_BIN_TO_DATADIR must give the data folder relative to the program's folder"
#endif

namespace kestrel {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The one rule for names, in reading and in writing alike: blanks around a
// section or value name do not count, nor do backslashes at the end of a
// section name (a key path is named without its trailing backslash). So a
// name written with blanks around it reads back, and writing it again
// changes the same line instead of adding another.
std::string_view SectionName(std::string_view keyPath)
{
    for (;;) {
        std::string_view t = Trim(keyPath);
        while (!t.empty() && t.back() == '\\')
            t.remove_suffix(1);
        if (t.size() == keyPath.size())
            return t;
        keyPath = t;
    }
}

std::string_view ValueName(std::string_view name)
{
    return Trim(name);
}

// One line of an INI file, classified.
struct IniLine
{
    enum Kind
    {
        Other,
        Section,
        Value
    } kind = Other;
    std::string_view name;  // section name or value name
    std::string_view value; // value text
};

IniLine Classify(std::string_view raw)
{
    IniLine line;
    std::string_view t = Trim(raw);
    if (t.empty() || t.front() == ';' || t.front() == '#')
        return line;
    if (t.front() == '[') {
        std::size_t close = t.rfind(']');
        if (close == std::string_view::npos || close == 0)
            return line;
        line.kind = IniLine::Section;
        line.name = SectionName(t.substr(1, close - 1));
        return line;
    }
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.kind = IniLine::Value;
    line.name = ValueName(t.substr(0, eq));
    line.value = Trim(t.substr(eq + 1));
    return line;
}

// The lines of a file without their LF. nullopt when the file exists
// but cannot be read; an empty list when it does not exist.
std::optional<std::vector<std::string>> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    if (path.empty())
        return lines;
    struct stat st
    {
    };
    if (stat(path.c_str(), &st) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? std::optional(lines) : std::nullopt;
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Lines are kept as they are, CR included (the classifier ignores it),
    // so a rewrite gives back every line it did not change byte for byte.
    std::string line;
    while (std::getline(in, line))
        lines.push_back(std::move(line));
    if (in.bad())
        return std::nullopt;
    return lines;
}

std::optional<std::string> FindValue(const std::vector<std::string>& lines, std::string_view section,
                                     std::string_view name)
{
    std::optional<std::string> found;
    bool inSection = false;
    section = SectionName(section);
    name = ValueName(name);
    for (const std::string& raw : lines) {
        IniLine l = Classify(raw);
        if (l.kind == IniLine::Section)
            inSection = EqualNoCase(l.name, section);
        else if (l.kind == IniLine::Value && inSection && EqualNoCase(l.name, name))
            found = std::string(l.value); // the later one counts
    }
    return found;
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Temporary files of a profile write are "<profile>.tmp-" and six letters
// or digits.
constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::size_t kTempSuffix = 6;

bool IsTemporaryOf(const std::string& name, const std::string& target)
{
    if (name.size() != target.size() + kTempInfix.size() + kTempSuffix || !name.starts_with(target) ||
        std::string_view(name).substr(target.size(), kTempInfix.size()) != kTempInfix)
        return false;
    for (char c : std::string_view(name).substr(target.size() + kTempInfix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string TemporaryName(const std::string& path)
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string name = path + std::string(kTempInfix);
    for (std::size_t i = 0; i < kTempSuffix; ++i)
        name += kChars[pick(random)];
    return name;
}

bool WriteAll(int fd, const std::string& content)
{
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes content to path through a temporary file in the same folder, so a
// reader sees the old file or the new one, never a part. The content goes
// first into an unnamed file (O_TMPFILE), which the system removes by
// itself when the write is killed; it is given a temporary name only once
// it is complete and on disk, for the moment of the rename. Where the
// folder's file system has no unnamed files a named temporary file is
// written instead; what a killed write leaves of that kind the store
// removes when it is next created (RemoveLeftoverTemporaries).
bool WriteAtomically(const std::string& path, const std::string& content)
{
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path folder = target.parent_path();
    const std::string folderName = folder.empty() ? "." : folder.string();
    std::error_code ec;
    if (!folder.empty())
        fs::create_directories(folder, ec);

    // Created 0600: the profile is the user's own.
    int fd = open(folderName.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = fd >= 0;
    std::string tmp;
    if (!unnamed) {
        for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
            tmp = TemporaryName(path);
            fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST)
                return false;
        }
        if (fd < 0)
            return false;
    }
    struct stat st
    {
    };
    if (stat(path.c_str(), &st) == 0)
        (void)fchmod(fd, st.st_mode & 07777);
    bool ok = WriteAll(fd, content) && fsync(fd) == 0;
    if (ok && unnamed) {
        // The name it gets for the rename; a name in the way is skipped.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        ok = false;
        for (int attempt = 0; attempt < 16 && !ok; ++attempt) {
            tmp = TemporaryName(path);
            ok = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) == 0;
            if (!ok && errno != EEXIST)
                break;
        }
        if (!ok)
            tmp.clear();
    }
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        if (!tmp.empty())
            unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dirFd = open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)fsync(dirFd);
        close(dirFd);
    }
    return true;
}

std::string HomeFolder(const CSettingsStore::EnvLookup& env)
{
    const char* home = env("HOME");
    if (home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

bool IsRegularFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

SettingsLocations CSettingsStore::Locate(const EnvLookup& env, const std::string& installDataDir)
{
    SettingsLocations loc;
    if (const char* dir = env("KESTREL_CONFIG_DIR"); dir && *dir) {
        std::string d(dir);
        loc.machineFile = d + "/machine.ini";
        loc.profileFile = d + "/profile.ini";
        return loc;
    }

    const char* dirs = env("XDG_CONFIG_DIRS");
    std::string list = dirs && *dirs ? dirs : "/etc/xdg";
    std::stringstream parts(list);
    std::string folder;
    while (std::getline(parts, folder, ':')) {
        if (folder.empty() || folder.front() != '/')
            continue; // relative entries are not to be used
        std::string candidate = folder + "/kestrel-viewer/machine.ini";
        if (IsRegularFile(candidate)) {
            loc.machineFile = candidate;
            break;
        }
    }
    if (loc.machineFile.empty())
        loc.machineFile = installDataDir + "/kestrel-viewer/machine.ini";

    const char* configHome = env("XDG_CONFIG_HOME");
    std::string base;
    if (configHome && configHome[0] == '/')
        base = configHome;
    else if (std::string home = HomeFolder(env); !home.empty())
        base = home + "/.config";
    if (!base.empty())
        loc.profileFile = base + "/kestrel-viewer/profile.ini";
    return loc;
}

SettingsLocations CSettingsStore::LocateFromEnvironment()
{
    return Locate([](const char* name) { return std::getenv(name); }, InstallDataDir());
}

std::string CSettingsStore::InstallDataDir()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return InstallDataDirFor(ec ? std::string() : self.string(), KESTREL_BIN_TO_DATADIR,
                             KESTREL_INSTALL_DATADIR);
}

std::string CSettingsStore::InstallDataDirFor(const std::string& programPath, const std::string& binToData,
                                              const std::string& builtIn)
{
    if (programPath.empty() || binToData.empty())
        return builtIn;
    const std::filesystem::path data =
        (std::filesystem::path(programPath).parent_path() / binToData).lexically_normal();
    if (IsRegularFile((data / "kestrel-viewer" / "machine.ini").string()))
        return data.string();
    return builtIn;
}

CSettingsStore::CSettingsStore() : CSettingsStore(LocateFromEnvironment()) {}

CSettingsStore::CSettingsStore(SettingsLocations locations) : mLocations(std::move(locations))
{
    RemoveLeftoverTemporaries();
}

CSettingsStore::CSettingsStore(std::string machineFile, std::string profileFile)
    : mLocations{std::move(machineFile), std::move(profileFile)}
{
    RemoveLeftoverTemporaries();
}

void CSettingsStore::RemoveLeftoverTemporaries() const
{
    if (mLocations.profileFile.empty())
        return;
    namespace fs = std::filesystem;
    const fs::path profile(mLocations.profileFile);
    const std::string name = profile.filename().string();
    std::error_code ec;
    for (const auto& entry :
         fs::directory_iterator(profile.has_parent_path() ? profile.parent_path() : ".", ec)) {
        const std::string other = entry.path().filename().string();
        if (IsTemporaryOf(other, name) && entry.is_regular_file(ec) && !entry.is_symlink(ec))
            fs::remove(entry.path(), ec);
    }
}

bool CSettingsStore::SetRegistryRoot(std::string_view root)
{
    if (root.size() > kMaxRoot)
        return false;
    mRoot = root;
    return true;
}

std::optional<std::string> CSettingsStore::MachineValue(std::string_view name) const
{
    return MachineValueIn(mRoot, name);
}

std::optional<std::string> CSettingsStore::MachineValueIn(std::string_view keyPath,
                                                          std::string_view name) const
{
    auto lines = ReadLines(mLocations.machineFile);
    if (!lines)
        return std::nullopt;
    return FindValue(*lines, keyPath, name);
}

std::vector<std::pair<std::string, std::string>> CSettingsStore::MachineValues(std::string_view keyPath) const
{
    std::vector<std::pair<std::string, std::string>> values;
    auto lines = ReadLines(mLocations.machineFile);
    if (!lines)
        return values;
    std::string_view section = SectionName(keyPath);
    bool inSection = false;
    for (const std::string& raw : *lines) {
        IniLine l = Classify(raw);
        if (l.kind == IniLine::Section) {
            inSection = EqualNoCase(l.name, section);
        } else if (l.kind == IniLine::Value && inSection) {
            bool replaced = false;
            for (auto& [n, v] : values)
                if (EqualNoCase(n, l.name)) {
                    v = l.value;
                    replaced = true;
                }
            if (!replaced)
                values.emplace_back(std::string(l.name), std::string(l.value));
        }
    }
    return values;
}

std::optional<std::string> CSettingsStore::ViewerPath() const
{
    std::optional<std::string> path = MachineValue("ViewerPath");
    if (!path || path->empty())
        return std::nullopt;
    if (path->back() != '/')
        *path += '/';
    return path;
}

std::string CSettingsStore::ProfileSectionPath(std::string_view section) const
{
    if (mProfileKey.empty())
        return std::string(section);
    std::string path = "Software\\" + mProfileKey + "\\";
    path += kApplicationName;
    path += "\\";
    path += section;
    return path;
}

std::string CSettingsStore::ProfileText(std::string_view section, std::string_view name,
                                        std::string_view fallback) const
{
    auto lines = ReadLines(mLocations.profileFile);
    if (!lines)
        return std::string(fallback);
    auto value = FindValue(*lines, ProfileSectionPath(section), name);
    return value ? *value : std::string(fallback);
}

int CSettingsStore::ProfileInt(std::string_view section, std::string_view name, int fallback) const
{
    auto lines = ReadLines(mLocations.profileFile);
    if (!lines)
        return fallback;
    auto value = FindValue(*lines, ProfileSectionPath(section), name);
    if (!value || value->empty())
        return fallback;
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(value->c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
        return fallback;
    return static_cast<int>(n);
}

bool CSettingsStore::WriteProfileText(std::string_view section, std::string_view name, std::string_view value)
{
    if (mLocations.profileFile.empty())
        return false;
    // The whole header is checked: the profile key in it comes from the
    // catalog and may hold a line break too.
    const std::string fullPath = ProfileSectionPath(section);
    if (HasLineBreak(fullPath) || fullPath.find(']') != std::string::npos || HasLineBreak(name) ||
        HasLineBreak(value) || name.find('=') != std::string_view::npos)
        return false;
    // Written as it is read back: the header and the name in their one form.
    const std::string_view sectionPath = SectionName(fullPath);
    name = ValueName(name);
    if (name.empty() || name.front() == '[' || name.front() == ';' || name.front() == '#')
        return false;
    value = Trim(value);

    // Re-read, so values written since (by another console) are kept; a
    // file that exists but cannot be read is left alone rather than lost.
    auto read = ReadLines(mLocations.profileFile);
    if (!read)
        return false;
    std::vector<std::string> lines = std::move(*read);
    std::string newLine = std::string(name) + "=" + std::string(value);

    // The last section of that name is the one whose values count.
    std::optional<std::size_t> header;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        IniLine l = Classify(lines[i]);
        if (l.kind == IniLine::Section && EqualNoCase(l.name, sectionPath))
            header = i;
    }
    if (header) {
        std::size_t end = *header + 1;
        while (end < lines.size() && Classify(lines[end]).kind != IniLine::Section)
            ++end;
        std::optional<std::size_t> existing;
        std::size_t lastContent = *header;
        for (std::size_t i = *header + 1; i < end; ++i) {
            IniLine l = Classify(lines[i]);
            if (l.kind == IniLine::Value && EqualNoCase(l.name, name))
                existing = i;
            if (!Trim(lines[i]).empty())
                lastContent = i;
        }
        if (existing)
            lines[*existing] = newLine;
        else
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastContent + 1), newLine);
    } else {
        if (!lines.empty() && !Trim(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + std::string(sectionPath) + "]");
        lines.push_back(newLine);
    }

    std::string content;
    for (const std::string& l : lines)
        content += l + "\n";
    return WriteAtomically(mLocations.profileFile, content);
}

bool CSettingsStore::WriteProfileInt(std::string_view section, std::string_view name, int value)
{
    return WriteProfileText(section, name, std::to_string(value));
}

bool LoadCatalog(CMessageCatalog& catalog, const CSettingsStore& settings)
{
    std::optional<std::string> folder = settings.ViewerPath();
    if (!folder)
        return false;
    return catalog.LoadFile(*folder + "strings.txt");
}

} // namespace kestrel

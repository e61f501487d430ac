// Walking server paths below the root (see PathGuard.h).
#include "PathGuard.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace tq80 {

namespace {

// As many links as the kernel itself follows in one lookup.
constexpr int kMaxLinks = 40;

std::vector<std::string> SplitComponents(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string_view::npos)
            slash = text.size();
        std::string_view part = text.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = slash + 1;
    }
    return parts;
}

PathStatus FromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return PathStatus::NotFound;
    case ENOTDIR:
    case EISDIR:
        return PathStatus::NotAFile;
    case ELOOP:
        return PathStatus::Escapes;
    default:
        return PathStatus::IoError;
    }
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

const char* PathStatusName(PathStatus status)
{
    switch (status) {
    case PathStatus::Ok:
        return "ok";
    case PathStatus::Invalid:
        return "invalid path";
    case PathStatus::Escapes:
        return "path leaves the root";
    case PathStatus::NotFound:
        return "not found";
    case PathStatus::NotAFile:
        return "not a regular file";
    case PathStatus::IoError:
        return "i/o error";
    }
    return "?";
}

CPathGuard::CPathGuard(const std::string& root)
    : mRoot(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

std::vector<std::string> CPathGuard::Split(std::string_view serverPath)
{
    if (serverPath.empty() || serverPath.back() == '/')
        return {};
    if (serverPath.find('\0') != std::string_view::npos || serverPath.find('\\') != std::string_view::npos)
        return {};
    std::vector<std::string> parts = SplitComponents(serverPath);
    for (const auto& p : parts)
        if (p == "..")
            return {};
    return parts;
}

std::string CPathGuard::Normalize(std::string_view serverPath)
{
    std::string out;
    for (const auto& p : Split(serverPath))
        out += "/" + p;
    return out;
}

PathStatus CPathGuard::Walk(std::string_view serverPath, bool followLeaf, bool createDirs, Parent& out) const
{
    if (!mRoot)
        return PathStatus::IoError;
    std::vector<std::string> parts = Split(serverPath);
    if (parts.empty())
        return PathStatus::Invalid;
    std::deque<std::string> pending(parts.begin(), parts.end());

    // dirs.back() is the directory reached so far; dirs.front() the root.
    std::vector<CUniqueFd> dirs;
    dirs.emplace_back(::fcntl(mRoot.Get(), F_DUPFD_CLOEXEC, 0));
    if (!dirs.back())
        return PathStatus::IoError;
    int links = 0;

    while (!pending.empty()) {
        std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == "..") {
            // Only a link's target brings ".." here; it may climb back up
            // within the root, never above it.
            if (dirs.size() == 1)
                return PathStatus::Escapes;
            dirs.pop_back();
            continue;
        }
        const bool last = pending.empty();
        const int here = dirs.back().Get();
        if (last && !followLeaf) {
            out.dir = std::move(dirs.back());
            out.leaf = std::move(part);
            return PathStatus::Ok;
        }

        struct stat st
        {
        };
        if (::fstatat(here, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return FromErrno(errno);
            if (last) {
                out.dir = std::move(dirs.back());
                out.leaf = std::move(part);
                return PathStatus::Ok; // the caller finds the file missing
            }
            if (!createDirs)
                return PathStatus::NotFound;
            if (::mkdirat(here, part.c_str(), 0755) != 0 && errno != EEXIST)
                return FromErrno(errno);
            if (::fstatat(here, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return FromErrno(errno);
        }

        if (S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks)
                return PathStatus::Escapes;
            std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
            ssize_t n = ::readlinkat(here, part.c_str(), target.data(), target.size());
            if (n < 0)
                return FromErrno(errno);
            if (static_cast<std::size_t>(n) >= target.size())
                return PathStatus::IoError; // changed under us
            target.resize(static_cast<std::size_t>(n));
            // An absolute target names the machine's tree, not the server's.
            if (target.empty() || target.front() == '/')
                return PathStatus::Escapes;
            std::vector<std::string> more = SplitComponents(target);
            pending.insert(pending.begin(), more.begin(), more.end());
            if (pending.empty())
                return PathStatus::Invalid;
            continue;
        }

        if (last) {
            out.dir = std::move(dirs.back());
            out.leaf = std::move(part);
            return PathStatus::Ok;
        }
        if (!S_ISDIR(st.st_mode))
            return PathStatus::NotFound;
        // O_NOFOLLOW: had the entry been swapped for a link since the stat,
        // the open fails instead of leaving the tree.
        CUniqueFd next(::openat(here, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next)
            return FromErrno(errno);
        dirs.push_back(std::move(next));
    }
    // A link whose target ends in ".." (or ".") names a directory.
    return PathStatus::NotAFile;
}

PathStatus CPathGuard::ReadFile(std::string_view serverPath, std::string& content) const
{
    content.clear();
    Parent parent;
    PathStatus status = Walk(serverPath, true, false, parent);
    if (status != PathStatus::Ok)
        return status;
    // O_NONBLOCK keeps a pipe from holding up the open; it is refused below.
    CUniqueFd fd(::openat(parent.dir.Get(), parent.leaf.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd)
        return FromErrno(errno);
    struct stat st
    {
    };
    if (::fstat(fd.Get(), &st) != 0)
        return FromErrno(errno);
    if (!S_ISREG(st.st_mode))
        return PathStatus::NotAFile;
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            content.clear();
            return PathStatus::IoError;
        }
        if (n == 0)
            break;
        content.append(buf, static_cast<std::size_t>(n));
    }
    return PathStatus::Ok;
}

PathStatus CPathGuard::WriteFile(std::string_view serverPath, std::string_view content) const
{
    Parent parent;
    PathStatus status = Walk(serverPath, false, true, parent);
    if (status != PathStatus::Ok)
        return status;
    const int dir = parent.dir.Get();

    thread_local std::mt19937 random{std::random_device{}()};
    std::string temp;
    CUniqueFd fd;
    for (int attempt = 0; attempt < 16 && !fd; ++attempt) {
        temp = "." + parent.leaf.substr(0, 32) + ".tq80-" + std::to_string(random() % 1000000000u);
        fd.Reset(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!fd && errno != EEXIST)
            return FromErrno(errno);
    }
    if (!fd)
        return PathStatus::IoError;
    if (!WriteAll(fd.Get(), content)) {
        int err = errno;
        ::unlinkat(dir, temp.c_str(), 0);
        return FromErrno(err);
    }
    fd.Reset();
    if (::renameat(dir, temp.c_str(), dir, parent.leaf.c_str()) != 0) {
        int err = errno;
        ::unlinkat(dir, temp.c_str(), 0);
        return err == EISDIR || err == ENOTEMPTY || err == EEXIST ? PathStatus::NotAFile : FromErrno(err);
    }
    return PathStatus::Ok;
}

} // namespace tq80

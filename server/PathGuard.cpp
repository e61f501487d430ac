// Walking server paths below the root (see PathGuard.h).
#include "PathGuard.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <random>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tq80 {

namespace {

// As many links as the kernel itself follows in one lookup.
constexpr int kMaxLinks = 40;

// Cuts text at '/' and drops empty and "." parts, but keeps "..", since Walk also uses it for link
// targets, where ".." has a meaning. Split refuses ".." on its own after calling this. "//a/./b"
// gives {"a", "b"}.
std::vector<std::string> SplitComponents(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // start may equal the size: for "a/" the second pass begins at 2, finds no slash, sees an
    // empty part and skips it. The step past the slash then makes start 3 and ends the loop, so
    // substr is not called with a start beyond the end.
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

// Maps the errno of a failed call to a status. ELOOP becomes Escapes here, so callers for which a
// link in the last place is merely the wrong kind of file test for ELOOP themselves before calling
// this.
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

// A name no client can guess, for a file only this server writes.
std::string HiddenName(std::string_view leaf, std::string_view kind)
{
    // The array holds 36 characters and the terminating zero, so sizeof is 37 and the highest
    // index drawn is 35; the zero cannot be picked.
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    // The leaf is cut to 32 characters to keep the result well below the usual limit of 255 bytes
    // for a name: with ".tq80-" it is at most 1 + 32 + 6 + 12 = 51.
    std::string name = "." + std::string(leaf.substr(0, 32)) + std::string(kind);
    for (int i = 0; i < 12; ++i)
        name += kChars[pick(random)];
    return name;
}

// Loops because write may take only part of the data; remove_prefix moves on to the rest. A signal
// that interrupts the call (EINTR) is no failure. On false errno still holds the cause, which
// callers pass to FromErrno, and part of the data may already be written.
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

// The switch names each enumerator and has no default, so a compiler can warn when a new status is
// added without a text. The "?" is reached only by a value outside the enumeration.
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
    case PathStatus::TooLarge:
        return "too large";
    case PathStatus::IoError:
        return "i/o error";
    }
    return "?";
}

// A root that cannot be opened leaves mRoot invalid, which Valid() reports and Walk and OpenFile
// answer with IoError. The descriptor stays open for the life of the object, so lookups keep to
// that same directory even if it is renamed later.
CPathGuard::CPathGuard(const std::string& root)
    : mRoot(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

// An empty list is the only sign of refusal, and callers turn it into Invalid. A path without any
// real component, such as ".", ends up empty the same way.
std::vector<std::string> CPathGuard::Split(std::string_view serverPath)
{
    if (serverPath.empty() || serverPath.back() == '/')
        return {};
    if (serverPath.find('\0') != std::string_view::npos || serverPath.find('\\') != std::string_view::npos)
        return {};
    std::vector<std::string> parts = SplitComponents(serverPath);
    // Refused even where it would stay below the root, as in "/a/../b": ".." is accepted only from
    // link targets, where Walk can count the levels.
    for (const auto& p : parts)
        if (p == "..")
            return {};
    return parts;
}

// Works on the text alone and does not touch the file system, so links are not resolved: two
// different results may still name the same file.
std::string CPathGuard::Normalize(std::string_view serverPath)
{
    std::string out;
    for (const auto& p : Split(serverPath))
        out += "/" + p;
    return out;
}

// Keeps the components still to visit in pending and a stack of open directories in dirs. A
// directory is pushed, ".." pops one, and a link puts its target's components in front of pending.
// On Ok, out holds the open parent and the last name, but that name need not exist: callers find
// out through their own call. They must use out.leaf relative to out.dir and without following
// links, or the confinement is lost. With createDirs, directories made before a later failure
// stay.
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
    // A duplicate of the root descriptor, because the result may be moved into out.dir and closed
    // by the caller while mRoot has to stay open.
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
        // Worked out afresh for each component, since a link met in the last place can add further
        // ones.
        const bool last = pending.empty();
        // A plain number borrowed from dirs.back(); it is good only until that entry is popped or
        // moved away.
        const int here = dirs.back().Get();
        // The leaf is handed over without a stat, so a link, a directory or a missing name all
        // come back as Ok and the caller's call decides.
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
            // Reached only with followLeaf. For a link whose target is missing, the leaf returned
            // here is the target's name, not the link's.
            if (last) {
                out.dir = std::move(dirs.back());
                out.leaf = std::move(part);
                return PathStatus::Ok; // the caller finds the file missing
            }
            if (!createDirs)
                return PathStatus::NotFound;
            // EEXIST means someone else made the entry after the stat. The second stat below then
            // shows what it really is, and it goes through the same link and directory checks as
            // any other.
            if (::mkdirat(here, part.c_str(), 0755) != 0 && errno != EEXIST)
                return FromErrno(errno);
            if (::fstatat(here, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return FromErrno(errno);
        }

        if (S_ISLNK(st.st_mode)) {
            // Counts links over the whole walk, not per component, so links that point at each
            // other end here after 40 steps instead of looping forever.
            if (++links > kMaxLinks)
                return PathStatus::Escapes;
            // One byte more than the link's stated length, so that a full buffer reveals a target
            // that has grown and may be cut off. Some file systems state a length of 0; then 256
            // bytes are tried.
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
            // The target takes the link's place in front of what remains. For "/a/l/c" with l
            // pointing to "../b", pending becomes "..", "b", "c" while dirs holds the root and a;
            // ".." pops a, b is opened below the root, and c is the leaf.
            pending.insert(pending.begin(), more.begin(), more.end());
            // Nothing is left when the link was the last component and its target was only "." or
            // slashes already dropped by SplitComponents.
            if (pending.empty())
                return PathStatus::Invalid;
            continue;
        }

        if (last) {
            out.dir = std::move(dirs.back());
            out.leaf = std::move(part);
            return PathStatus::Ok;
        }
        // A file in the middle of the path counts as NotFound, and OpenFile maps ENOTDIR to the
        // same answer so that both ways of opening agree.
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

// Walk leaves the last component unresolved, and O_NOFOLLOW with O_DIRECTORY makes the open fail
// for a link or a file there. Whether the kernel reports that as ELOOP or ENOTDIR, the caller gets
// NotAFile.
PathStatus CPathGuard::OpenDirectory(std::string_view serverPath, CUniqueFd& out) const
{
    Parent parent;
    PathStatus status = Walk(serverPath, false, false, parent);
    if (status != PathStatus::Ok)
        return status;
    out.Reset(
        ::openat(parent.dir.Get(), parent.leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!out)
        return errno == ELOOP ? PathStatus::NotAFile : FromErrno(errno);
    return PathStatus::Ok;
}

namespace {

// The kernel's own confined lookup (Linux 5.6 and later): the whole path
// resolved below dir in one call, with the rules of the walk above (links
// followed while they stay below, absolute targets refused). -1 with errno
// ENOSYS where the kernel (or a sandbox) does not offer it, or cannot
// vouch for the result.
int OpenBeneath(int dir, const std::string& relative, int flags)
{
#ifdef SYS_openat2
    open_how how{};
    // The structure is zeroed first because openat2 rejects a mode that is not zero when no file
    // is to be created.
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // EAGAIN: a rename anywhere on the machine while a ".." was followed,
    // so the kernel could not vouch for the result; it asks to try again.
    // After a few tries the walk takes over.
    for (int attempt = 0; attempt < 4; ++attempt) {
        int fd = static_cast<int>(::syscall(SYS_openat2, dir, relative.c_str(), &how, sizeof how));
        if (fd >= 0 || errno != EAGAIN)
            return fd;
    }
    // Setting ENOSYS after the last EAGAIN sends OpenFile down the same path as a kernel without
    // the call.
    errno = ENOSYS;
    return -1;
#else
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

// Tries the kernel's confined lookup first and falls back to Walk when that is not available. Both
// lead to the same check on the opened descriptor, so the type and size belong to the file that
// will be read, even if the name changes meanwhile.
PathStatus CPathGuard::OpenFile(std::string_view serverPath, SOpenFile& out) const
{
    // Closes whatever the caller's object held, so after a failure it has no descriptor and size
    // 0. FileSize relies on this.
    out = SOpenFile{};
    if (!mRoot)
        return PathStatus::IoError;
    // O_NONBLOCK keeps a pipe from holding up the open; it is refused below.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const std::vector<std::string> parts = Split(serverPath);
    if (parts.empty())
        return PathStatus::Invalid;
    std::string relative;
    // Joined without a leading slash, because RESOLVE_BENEATH refuses an absolute path: "//a/./b"
    // is looked up as "a/b".
    for (const std::string& p : parts)
        relative += (relative.empty() ? "" : "/") + p;
    CUniqueFd fd(OpenBeneath(mRoot.Get(), relative, kFlags));
    if (!fd) {
        // ENOSYS, EPERM and EINVAL are taken to mean that the call itself is not on offer, so the
        // walk gives the final answer. The other errors are results of the lookup and are mapped
        // directly.
        switch (errno) {
        case ENOSYS:
        case EPERM:
        case EINVAL: {
            // The walk, one directory at a time.
            Parent parent;
            PathStatus status = Walk(serverPath, true, false, parent);
            if (status != PathStatus::Ok)
                return status;
            // Walk has already resolved links in the last place, so O_NOFOLLOW only meets a link
            // put there since; the open then fails with ELOOP, which becomes Escapes.
            fd.Reset(::openat(parent.dir.Get(), parent.leaf.c_str(), kFlags | O_NOFOLLOW));
            if (!fd)
                return FromErrno(errno);
            break;
        }
        // EXDEV is how RESOLVE_BENEATH reports a path that would leave the directory, including
        // through an absolute link target.
        case EXDEV:
        case ELOOP:
            return PathStatus::Escapes;
        case ENOTDIR:
            return PathStatus::NotFound; // a file where a folder was to be
        default:
            return FromErrno(errno);
        }
    }
    struct stat st
    {
    };
    if (::fstat(fd.Get(), &st) != 0)
        return FromErrno(errno);
    // Checked after opening, on the descriptor, so there is no gap in which the file could be
    // exchanged for another kind.
    if (!S_ISREG(st.st_mode))
        return PathStatus::NotAFile;
    out.fd = std::move(fd);
    out.size = static_cast<std::uint64_t>(st.st_size);
    return PathStatus::Ok;
}

namespace {

// Reads up to max bytes of fd from its start.
bool ReadUpTo(int fd, std::string& content, std::uint64_t max)
{
    char buf[65536];
    // content.size() is both the count so far and the next file offset, so content must be empty
    // on entry. For max 100000 the first request is for 65536 bytes and the next, after a full
    // read, for 34464. Stopping early at the end of the file is a success.
    while (content.size() < max) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, max - content.size()));
        // pread leaves the descriptor's own position alone, so CPendingFile::ReadBack can run
        // between two calls of Write without shifting where the next bytes go.
        ssize_t n = ::pread(fd, buf, want, static_cast<off_t>(content.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        content.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

// On any failure content is empty, never a partial file. The size check refuses early; the limit
// given to ReadUpTo still holds if the file grows afterwards.
PathStatus CPathGuard::ReadFile(std::string_view serverPath, std::string& content,
                                std::uint64_t maxBytes) const
{
    content.clear();
    SOpenFile file;
    PathStatus status = OpenFile(serverPath, file);
    if (status != PathStatus::Ok)
        return status;
    if (file.size > maxBytes)
        return PathStatus::TooLarge;
    content.reserve(static_cast<std::size_t>(file.size));
    // A file that grows while it is read is taken as far as its size allows.
    if (!ReadUpTo(file.fd.Get(), content, maxBytes)) {
        content.clear();
        return PathStatus::IoError;
    }
    return PathStatus::Ok;
}

// Unlike ReadFile it does not refuse a long file but stops after the given number of bytes; a
// shorter file gives all it has.
PathStatus CPathGuard::ReadHead(std::string_view serverPath, std::string& content, std::size_t bytes) const
{
    content.clear();
    SOpenFile file;
    PathStatus status = OpenFile(serverPath, file);
    if (status != PathStatus::Ok)
        return status;
    if (!ReadUpTo(file.fd.Get(), content, bytes)) {
        content.clear();
        return PathStatus::IoError;
    }
    return PathStatus::Ok;
}

PathStatus CPathGuard::FileSize(std::string_view serverPath, std::uint64_t& size) const
{
    size = 0;
    SOpenFile file;
    PathStatus status = OpenFile(serverPath, file);
    // Copied without looking at the status: OpenFile sets the size only on success, so a failure
    // gives 0.
    size = file.size;
    return status;
}

// --- writing -----------------------------------------------------------------

CPendingFile::~CPendingFile()
{
    Drop();
}

// Written out because the file held so far must be dropped first, or its temporary name would stay
// on disk. A moved-from string may still hold text, so other's name is cleared to end its claim on
// the temporary file.
CPendingFile& CPendingFile::operator=(CPendingFile&& other) noexcept
{
    if (this != &other) {
        Drop();
        mDir = std::move(other.mDir);
        mFd = std::move(other.mFd);
        mLeaf = std::move(other.mLeaf);
        mTempName = std::move(other.mTempName);
        mSize = other.mSize;
        other.mTempName.clear();
        other.mSize = 0;
    }
    return *this;
}

// Safe to repeat, and used by the destructor, assignment and a finished commit. The name has to be
// removed before mDir is closed, as it is relative to that directory. An unnamed file needs no
// unlink: the kernel frees it when its last descriptor closes.
void CPendingFile::Drop()
{
    mFd.Reset();
    if (!mTempName.empty() && mDir)
        ::unlinkat(mDir.Get(), mTempName.c_str(), 0);
    mTempName.clear();
    mDir.Reset();
    mSize = 0;
}

// mSize grows only when all of data went out, so after a failure it may be less than what the file
// holds. It also fails once a commit has closed mFd, even if that commit may be tried again.
bool CPendingFile::Write(std::string_view data)
{
    if (!mFd || !WriteAll(mFd.Get(), data))
        return false;
    mSize += data.size();
    return true;
}

// Needs the read access that BeginWrite asks for with O_RDWR. On false, out may hold the part read
// before the error.
bool CPendingFile::ReadBack(std::string& out, std::size_t max) const
{
    out.clear();
    return mFd && ReadUpTo(mFd.Get(), out, max);
}

// Makes the temporary file in the target's own folder, so that the rename in Commit stays within
// one directory. Missing parents are created now and remain even if the file is dropped later.
PathStatus CPathGuard::BeginWrite(std::string_view serverPath, CPendingFile& out, unsigned mode) const
{
    out = CPendingFile{};
    Parent parent;
    PathStatus status = Walk(serverPath, false, true, parent);
    if (status != PathStatus::Ok)
        return status;
    const int dir = parent.dir.Get();
    // Unnamed while it is written: nothing to guess, nothing left by a
    // write that never completes.
    CUniqueFd fd(::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode & 07777));
    std::string temp;
    if (!fd) {
        // These errors can mean that the kernel or file system lacks O_TMPFILE, so a named file is
        // tried. Others, such as a full disk or missing permission, are returned at once.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return FromErrno(errno);
        // A file system without unnamed files: a random name, created anew
        // (never opened through a link or over something in the way).
        for (int attempt = 0; attempt < 16 && !fd; ++attempt) {
            temp = HiddenName(parent.leaf, ".tq80-");
            fd.Reset(::openat(dir, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              mode & 07777));
            // Only a name already taken is worth another draw; after 16 of them the write gives
            // up.
            if (!fd && errno != EEXIST)
                return FromErrno(errno);
        }
        if (!fd)
            return PathStatus::IoError;
    }
    // The mode as asked, whatever the umask took away.
    (void)::fchmod(fd.Get(), mode & 07777);
    out.mDir = std::move(parent.dir);
    out.mFd = std::move(fd);
    out.mLeaf = std::move(parent.leaf);
    // Empty for an unnamed file. CommitInto tells by this whether it must first create a name, and
    // Drop whether there is one to remove.
    out.mTempName = std::move(temp);
    return PathStatus::Ok;
}

PathStatus CPathGuard::Commit(CPendingFile& file) const
{
    if (!file.Committable())
        return PathStatus::IoError;
    const int dir = file.mDir.Get();
    return CommitInto(file, dir, file.mLeaf);
}

// Checks the file before walking, so that an unusable one does not cause directories to be
// created. The file's own leaf is not used; a target on another file system makes the rename fail
// and the file stays pending.
PathStatus CPathGuard::CommitAs(CPendingFile& file, std::string_view serverPath) const
{
    if (!file.Committable())
        return PathStatus::IoError;
    Parent parent;
    PathStatus status = Walk(serverPath, false, true, parent);
    if (status != PathStatus::Ok)
        return status;
    return CommitInto(file, parent.dir.Get(), parent.leaf);
}

// Two steps: an unnamed file is given a hidden name in its own folder, then that name is renamed
// over the target, so a reader sees either the old file or the new one. If no name can be given
// the file is dropped; if the rename fails it is kept.
PathStatus CPathGuard::CommitInto(CPendingFile& file, int targetDir, const std::string& leaf) const
{
    const int dir = file.mDir.Get();
    if (file.mTempName.empty()) {
        // Give the unnamed file a hidden name for the rename (linkat cannot
        // replace a file); a name in the way is skipped.
        const std::string self = "/proc/self/fd/" + std::to_string(file.mFd.Get());
        for (int attempt = 0; attempt < 16 && file.mTempName.empty(); ++attempt) {
            std::string name = HiddenName(leaf, ".tq80-");
            // The first form reaches the open file through its entry in /proc, which has to be
            // followed as a link; the second names it by the descriptor alone and does not need
            // /proc.
            if (::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                ::linkat(file.mFd.Get(), "", dir, name.c_str(), AT_EMPTY_PATH) == 0)
                file.mTempName = std::move(name);
            else if (errno != EEXIST)
                break;
        }
        if (file.mTempName.empty()) {
            file.Drop();
            return PathStatus::IoError;
        }
    }
    // From here the content is held by its temporary name, no longer by the descriptor. After a
    // failed rename Committable() is still true through that name, but Write and ReadBack return
    // false.
    file.mFd.Reset();
    if (::renameat(dir, file.mTempName.c_str(), targetDir, leaf.c_str()) != 0) {
        // Kept under its temporary name: the caller may clear the way and
        // commit again; dropped, it goes.
        const int err = errno;
        // A directory at the target gives NotAFile, which tells the caller that MoveAside followed
        // by another commit can help.
        return err == EISDIR || err == ENOTEMPTY || err == EEXIST ? PathStatus::NotAFile : FromErrno(err);
    }
    // The rename used the name up; cleared first, so that Drop only closes the directory and does
    // not try to unlink it.
    file.mTempName.clear();
    file.Drop();
    return PathStatus::Ok;
}

// Needs no clean-up on its error returns: the destructor of file removes what was begun, and the
// old file at the path is left as it was.
PathStatus CPathGuard::WriteFile(std::string_view serverPath, std::string_view content, unsigned mode) const
{
    CPendingFile file;
    PathStatus status = BeginWrite(serverPath, file, mode);
    if (status != PathStatus::Ok)
        return status;
    if (!file.Write(content)) {
        const int err = errno;
        return FromErrno(err);
    }
    return Commit(file);
}

// Writes straight into the file, not through a temporary one, so a failure can leave part of text
// at the end. O_APPEND places each write at the current end even when others append too.
PathStatus CPathGuard::AppendFile(std::string_view serverPath, std::string_view text, unsigned mode) const
{
    Parent parent;
    PathStatus status = Walk(serverPath, false, true, parent);
    if (status != PathStatus::Ok)
        return status;
    // O_NONBLOCK makes the open of a pipe without a reader fail instead of waiting; a pipe that
    // does open is turned away by the type check below.
    CUniqueFd fd(::openat(parent.dir.Get(), parent.leaf.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                          mode & 07777));
    if (!fd)
        return errno == ELOOP ? PathStatus::NotAFile : FromErrno(errno);
    struct stat st
    {
    };
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return PathStatus::NotAFile;
    return WriteAll(fd.Get(), text) ? PathStatus::Ok : FromErrno(errno);
}

// --- the tree ----------------------------------------------------------------

PathStatus CPathGuard::RemoveFile(std::string_view serverPath) const
{
    Parent parent;
    PathStatus status = Walk(serverPath, false, false, parent);
    if (status != PathStatus::Ok)
        return status;
    // Without AT_REMOVEDIR unlinkat does not remove directories: Linux reports EISDIR for one and
    // POSIX names EPERM, so both become NotAFile.
    if (::unlinkat(parent.dir.Get(), parent.leaf.c_str(), 0) != 0)
        return errno == EISDIR || errno == EPERM ? PathStatus::NotAFile : FromErrno(errno);
    return PathStatus::Ok;
}

// Walks the source first and without creating anything, so a missing source folder is noticed
// before folders for the target are made. A source missing only in its last place shows up in the
// rename, after that.
PathStatus CPathGuard::RenameFile(std::string_view from, std::string_view to) const
{
    Parent a, b;
    PathStatus status = Walk(from, false, false, a);
    if (status == PathStatus::Ok)
        status = Walk(to, false, true, b);
    if (status != PathStatus::Ok)
        return status;
    if (::renameat(a.dir.Get(), a.leaf.c_str(), b.dir.Get(), b.leaf.c_str()) != 0)
        return errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST ? PathStatus::NotAFile
                                                                        : FromErrno(errno);
    return PathStatus::Ok;
}

PathStatus CPathGuard::LinkFile(std::string_view existing, std::string_view newPath) const
{
    Parent a, b;
    // Links in the last place are followed here so that the new name refers to the file itself;
    // the linkat below, with flags 0, would otherwise link the symbolic link.
    PathStatus status = Walk(existing, true, false, a);
    if (status == PathStatus::Ok)
        status = Walk(newPath, false, true, b);
    if (status != PathStatus::Ok)
        return status;
    struct stat st
    {
    };
    if (::fstatat(a.dir.Get(), a.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FromErrno(errno);
    if (!S_ISREG(st.st_mode))
        return PathStatus::NotAFile;
    // The new name replaces whatever link or file was there, atomically.
    const std::string temp = HiddenName(b.leaf, ".tq80-");
    if (::linkat(a.dir.Get(), a.leaf.c_str(), b.dir.Get(), temp.c_str(), 0) != 0)
        return FromErrno(errno);
    if (::renameat(b.dir.Get(), temp.c_str(), b.dir.Get(), b.leaf.c_str()) != 0) {
        const int err = errno;
        ::unlinkat(b.dir.Get(), temp.c_str(), 0);
        return err == EISDIR || err == ENOTEMPTY || err == EEXIST ? PathStatus::NotAFile : FromErrno(err);
    }
    return PathStatus::Ok;
}

// The rename acts on the entry itself, so it serves for a file, a link or a folder with all its
// contents. The new name is not reported back to the caller.
PathStatus CPathGuard::MoveAside(std::string_view serverPath) const
{
    Parent parent;
    PathStatus status = Walk(serverPath, false, false, parent);
    if (status != PathStatus::Ok)
        return status;
    const std::string aside = HiddenName(parent.leaf, ".in-the-way-");
    if (::renameat(parent.dir.Get(), parent.leaf.c_str(), parent.dir.Get(), aside.c_str()) != 0)
        return FromErrno(errno);
    return PathStatus::Ok;
}

PathStatus CPathGuard::MakeDirectory(std::string_view serverPath) const
{
    Parent parent;
    PathStatus status = Walk(serverPath, false, true, parent);
    if (status != PathStatus::Ok)
        return status;
    if (::mkdirat(parent.dir.Get(), parent.leaf.c_str(), 0755) == 0)
        return PathStatus::Ok;
    // An existing entry is success only if it is a directory, so the call can be repeated. The
    // stat does not follow links, hence a link to a directory gives NotAFile.
    if (errno != EEXIST)
        return FromErrno(errno);
    struct stat st
    {
    };
    if (::fstatat(parent.dir.Get(), parent.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FromErrno(errno);
    return S_ISDIR(st.st_mode) ? PathStatus::Ok : PathStatus::NotAFile;
}

namespace {

// One entry as ReadEntries found it; a snapshot that may be out of date by the time it is used.
struct DirEntry
{
    std::string name;
    struct stat st;
};

// The entries of dir but "." and "..", each as it is itself (a link is the
// link); false when dir cannot be read.
bool ReadEntries(int dir, std::vector<DirEntry>& entries)
{
    // closedir closes the descriptor it was given, so the stream gets a duplicate and dir stays
    // usable. Duplicates share one read position, so dir must be freshly opened, as it is by
    // OpenDirectory and OpenSubdirectory; a second call on the same descriptor would start at the
    // end.
    CUniqueFd own(::fcntl(dir, F_DUPFD_CLOEXEC, 0));
    if (!own)
        return false;
    DIR* d = ::fdopendir(own.Get());
    if (!d)
        return false;
    (void)own.Release(); // closedir closes it
    while (dirent* e = ::readdir(d)) {
        DirEntry entry{e->d_name, {}};
        if (entry.name == "." || entry.name == "..")
            continue;
        // An entry that vanished since readdir returned it, or cannot be examined, is left out
        // without an error.
        if (::fstatat(dir, entry.name.c_str(), &entry.st, AT_SYMLINK_NOFOLLOW) == 0)
            entries.push_back(std::move(entry));
    }
    ::closedir(d);
    return true;
}

// The result is invalid if name has become a link or a file since ReadEntries saw a directory, so
// the recursion cannot be led out of the tree.
CUniqueFd OpenSubdirectory(int dir, const std::string& name)
{
    return CUniqueFd(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Calls visit for every regular file below dir, recursively; links are
// neither followed nor reported. Depth is bounded so a deep tree cannot
// exhaust the descriptors.
void VisitFiles(int dir, const std::string& prefix, int depth, const CPathGuard::FileVisitor& visit)
{
    std::vector<DirEntry> entries;
    // The starting directory has depth 0, so levels 0 to 32 are read. Each level holds one
    // descriptor while its children are visited, as the listing is complete and its stream closed
    // by then. Deeper or unreadable directories are passed over in silence.
    if (depth > 32 || !ReadEntries(dir, entries))
        return;
    for (const DirEntry& e : entries) {
        if (S_ISREG(e.st.st_mode)) {
            visit(prefix + e.name, static_cast<std::uint64_t>(e.st.st_size));
        } else if (S_ISDIR(e.st.st_mode)) {
            // The prefix collects the relative path: from "" a folder a passes "a/", and its file
            // b is reported as "a/b".
            if (CUniqueFd sub = OpenSubdirectory(dir, e.name))
                VisitFiles(sub.Get(), prefix + e.name + "/", depth + 1, visit);
        }
    }
}

// Removes everything in dir; false when something stayed.
bool RemoveIn(int dir, int depth, std::size_t& files)
{
    std::vector<DirEntry> entries;
    // The full list is taken before anything is removed, so removals do not disturb the reading of
    // the directory.
    if (depth > 32 || !ReadEntries(dir, entries))
        return false;
    bool all = true;
    for (const DirEntry& e : entries) {
        if (S_ISDIR(e.st.st_mode)) {
            CUniqueFd sub = OpenSubdirectory(dir, e.name);
            // The order matters: a directory can be removed only once it is empty, so a failure
            // inside skips the unlink. The loop still goes on with the other entries and removes
            // what it can.
            if (!sub || !RemoveIn(sub.Get(), depth + 1, files) ||
                ::unlinkat(dir, e.name.c_str(), AT_REMOVEDIR) != 0)
                all = false;
        } else {
            if (S_ISREG(e.st.st_mode))
                ++files;
            if (::unlinkat(dir, e.name.c_str(), 0) != 0)
                all = false;
        }
    }
    return all;
}

} // namespace

// Ok says only that the top directory could be opened; folders skipped further down do not change
// it. The visitor runs during the walk, after its folder's listing was taken.
PathStatus CPathGuard::ForEachFile(std::string_view dirPath, const FileVisitor& visit) const
{
    CUniqueFd dir;
    PathStatus status = OpenDirectory(dirPath, dir);
    if (status != PathStatus::Ok)
        return status;
    VisitFiles(dir.Get(), "", 0, visit);
    return PathStatus::Ok;
}

PathStatus CPathGuard::RemoveContents(std::string_view dirPath, std::size_t& files) const
{
    files = 0;
    CUniqueFd dir;
    PathStatus status = OpenDirectory(dirPath, dir);
    if (status != PathStatus::Ok)
        return status;
    // IoError may come after part of the tree is already gone, and files then keeps the count
    // reached.
    return RemoveIn(dir.Get(), 0, files) ? PathStatus::Ok : PathStatus::IoError;
}

} // namespace tq80

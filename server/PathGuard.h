// Confinement of server paths to the server's file tree (--root).
//
// A server path is '/'-separated and names a file below the root; a leading
// '/' is the root itself ("/inq/control/x.prt" is <root>/inq/control/x.prt).
// Every file the server reads or writes, for a client or for itself, goes
// through CPathGuard, which walks the path one directory at a time with
// descriptors relative to the root, so nothing outside the root is ever
// opened, created, written or removed:
//
//  - ".." as a component, a backslash, a zero byte, a trailing '/' and the
//    empty path are refused before anything is touched;
//  - empty and "." components are skipped ("//a/./b" is "/a/b");
//  - a symbolic link on the way is followed only when its target stays below
//    the root: a relative target is walked like the rest of the path (its
//    ".." may climb, but never above the root), an absolute target is refused
//    whatever it names;
//  - only regular files are read; a link in the last place of a path that is
//    written, removed or listed is that link itself, never its target.
//
// Files are written atomically: the content goes into a temporary file in
// the target's folder that has no name while it is written (O_TMPFILE; where
// the file system cannot, a random name created with O_EXCL | O_NOFOLLOW),
// and is renamed over the target when complete. No name is guessable or
// fixed, so nothing a client stores can stand in the way of a write, and a
// write that never completes leaves nothing behind.
#pragma once

#include "UniqueFd.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tq80 {

enum class PathStatus
{
    Ok,
    Invalid,  // not an acceptable server path (syntax)
    Escapes,  // resolution would leave the root
    NotFound, // a component or the file does not exist
    NotAFile, // the path names a directory, device, pipe ... (or a file where a folder is needed)
    TooLarge, // larger than the caller takes (nothing was read)
    IoError,  // the file system refused (permissions, full, ...)
};

[[nodiscard]] const char* PathStatusName(PathStatus status);

// A file being written. Its content becomes the file under its name only
// by CPathGuard::Commit; dropped before that, it leaves nothing.
class CPendingFile
{
public:
    CPendingFile() = default;
    ~CPendingFile();
    CPendingFile(CPendingFile&&) noexcept = default;
    CPendingFile& operator=(CPendingFile&& other) noexcept;
    CPendingFile(const CPendingFile&) = delete;
    CPendingFile& operator=(const CPendingFile&) = delete;

    [[nodiscard]] bool Valid() const { return mFd.Valid(); }
    // Written and not yet committed (a commit that failed may be tried again).
    [[nodiscard]] bool Committable() const { return mDir.Valid() && (mFd.Valid() || !mTempName.empty()); }
    // Appends every byte; false when the file system refused (the file is
    // then no use and should be dropped).
    [[nodiscard]] bool Write(std::string_view data);
    [[nodiscard]] std::uint64_t Size() const { return mSize; }
    // Reads back up to max bytes from the start (for a caller that wants
    // the content of a small file it has just received).
    [[nodiscard]] bool ReadBack(std::string& out, std::size_t max) const;

private:
    friend class CPathGuard;
    void Drop();

    CUniqueFd mDir;
    CUniqueFd mFd;
    std::string mLeaf;
    std::string mTempName; // set while the content has a temporary name
    std::uint64_t mSize = 0;
};

// A regular file open for reading, with its size when it was opened.
struct SOpenFile
{
    CUniqueFd fd;
    std::uint64_t size = 0;
};

class CPathGuard
{
public:
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

    // Opens root, which must be an existing directory (see Valid()).
    explicit CPathGuard(const std::string& root);

    [[nodiscard]] bool Valid() const { return mRoot.Valid(); }

    // The components of a server path, or an empty list when the path is
    // refused on its text alone (see the file comment).
    [[nodiscard]] static std::vector<std::string> Split(std::string_view serverPath);
    // The canonical spelling, "/a/b", of an acceptable path; empty when refused.
    [[nodiscard]] static std::string Normalize(std::string_view serverPath);

    // --- reading -----------------------------------------------------------
    // Opens a regular file for reading (a pipe is refused without waiting).
    [[nodiscard]] PathStatus OpenFile(std::string_view serverPath, SOpenFile& out) const;
    // Reads the whole regular file; TooLarge (nothing read) when it holds
    // more than maxBytes, which is checked before reading.
    [[nodiscard]] PathStatus ReadFile(std::string_view serverPath, std::string& content,
                                      std::uint64_t maxBytes = kNoLimit) const;
    // Reads at most the first bytes of a regular file.
    [[nodiscard]] PathStatus ReadHead(std::string_view serverPath, std::string& content,
                                      std::size_t bytes) const;
    // The size of a regular file (a link in the last place is followed).
    [[nodiscard]] PathStatus FileSize(std::string_view serverPath, std::uint64_t& size) const;

    // --- writing -----------------------------------------------------------
    // Writes content as the file, atomically (see the file comment); missing
    // parent directories below the root are created, a symbolic link in the
    // last place is replaced, not followed. A directory at the name is
    // NotAFile and stays.
    [[nodiscard]] PathStatus WriteFile(std::string_view serverPath, std::string_view content,
                                       unsigned mode = 0644) const;
    // The same in steps: BeginWrite makes the temporary file (and the
    // missing directories), the caller writes into it, Commit gives it the
    // name.
    [[nodiscard]] PathStatus BeginWrite(std::string_view serverPath, CPendingFile& out,
                                        unsigned mode = 0644) const;
    // A commit that fails leaves the file pending (a folder in the way can
    // be moved aside and the commit tried again).
    [[nodiscard]] PathStatus Commit(CPendingFile& file) const;
    // Commits under another name, in any folder of the same file system
    // (data received before the name it is to have was known).
    [[nodiscard]] PathStatus CommitAs(CPendingFile& file, std::string_view serverPath) const;
    // Appends text to the file, created with mode when missing (a link in
    // the last place is refused).
    [[nodiscard]] PathStatus AppendFile(std::string_view serverPath, std::string_view text,
                                        unsigned mode = 0644) const;

    // --- the tree ----------------------------------------------------------
    // Removes the file (a link in the last place: the link). NotFound when
    // there is none; a directory is not removed (NotAFile).
    [[nodiscard]] PathStatus RemoveFile(std::string_view serverPath) const;
    // Renames a file within the root (a link in either last place is the link).
    [[nodiscard]] PathStatus RenameFile(std::string_view from, std::string_view to) const;
    // A second name for a regular file (a hard link): its content without a copy.
    [[nodiscard]] PathStatus LinkFile(std::string_view existing, std::string_view newPath) const;
    // Renames whatever is at the name (a folder a client made where the
    // server keeps a file, say) to a hidden name beside it, so the name is
    // free again.
    [[nodiscard]] PathStatus MoveAside(std::string_view serverPath) const;
    // Creates the directory and its missing parents. A link in the last
    // place is not taken for a directory (NotAFile).
    [[nodiscard]] PathStatus MakeDirectory(std::string_view serverPath) const;
    // Every regular file below the directory (recursively), with its path
    // relative to it and its size. Links are not followed, neither in the
    // last place of dirPath nor below it.
    using FileVisitor = std::function<void(const std::string& relativePath, std::uint64_t size)>;
    [[nodiscard]] PathStatus ForEachFile(std::string_view dirPath, const FileVisitor& visit) const;
    // Removes everything below the directory, which stays; links below it
    // are removed themselves, never followed, and a link in the last place
    // of dirPath is refused (NotAFile). files counts the regular files removed.
    [[nodiscard]] PathStatus RemoveContents(std::string_view dirPath, std::size_t& files) const;

private:
    struct Parent
    {
        CUniqueFd dir;
        std::string leaf;
    };
    // Walks to the directory that holds the last component; with followLeaf
    // a symbolic link in the last place is resolved too (within the root).
    [[nodiscard]] PathStatus Walk(std::string_view serverPath, bool followLeaf, bool createDirs,
                                  Parent& out) const;
    [[nodiscard]] PathStatus CommitInto(CPendingFile& file, int targetDir, const std::string& leaf) const;
    // The directory itself, opened (its last place must be a directory, not a link).
    [[nodiscard]] PathStatus OpenDirectory(std::string_view serverPath, CUniqueFd& out) const;

    CUniqueFd mRoot;
};

} // namespace tq80

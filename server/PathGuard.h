// Confinement of server paths to the server's file tree (--root).
//
// A server path is '/'-separated and names a file below the root; a leading
// '/' is the root itself ("/inq/control/x.prt" is <root>/inq/control/x.prt).
// Every file the services read or write goes through CPathGuard, which walks
// the path one directory at a time with descriptors relative to the root, so
// nothing outside the root is ever opened, created or written:
//
//  - ".." as a component, a backslash, a zero byte, a trailing '/' and the
//    empty path are refused before anything is touched;
//  - empty and "." components are skipped ("//a/./b" is "/a/b");
//  - a symbolic link on the way is followed only when its target stays below
//    the root: a relative target is walked like the rest of the path (its
//    ".." may climb, but never above the root), an absolute target is refused
//    whatever it names;
//  - only regular files are read.
#pragma once

#include "UniqueFd.h"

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
    NotAFile, // the path names a directory, device, pipe ...
    IoError,  // the file system refused (permissions, full, ...)
};

[[nodiscard]] const char* PathStatusName(PathStatus status);

class CPathGuard
{
public:
    // Opens root, which must be an existing directory (see Valid()).
    explicit CPathGuard(const std::string& root);

    [[nodiscard]] bool Valid() const { return mRoot.Valid(); }

    // The components of a server path, or an empty list when the path is
    // refused on its text alone (see the file comment).
    [[nodiscard]] static std::vector<std::string> Split(std::string_view serverPath);
    // The canonical spelling, "/a/b", of an acceptable path; empty when refused.
    [[nodiscard]] static std::string Normalize(std::string_view serverPath);

    // Reads the whole regular file.
    [[nodiscard]] PathStatus ReadFile(std::string_view serverPath, std::string& content) const;

    // Writes content as the file: into a temporary file beside it, then
    // renamed over it, so a reader sees the old file or the new one, never a
    // part. Missing parent directories below the root are created. A
    // symbolic link in the last place is replaced, not followed.
    [[nodiscard]] PathStatus WriteFile(std::string_view serverPath, std::string_view content) const;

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

    CUniqueFd mRoot;
};

} // namespace tq80

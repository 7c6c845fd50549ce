#pragma once

#include <string>
#include <string_view>

namespace orbitrelle {

// Paths use "/" as their only delimiter. The extension of a path is the part from its last "."
// that no "/" follows, to the end.

// The text after the last "/" (the whole path when there is none).
std::string ExtractFileName(std::string_view path);

// The path without its extension.
std::string RemoveFileExt(std::string_view path);

// The path with its extension replaced by ext, or with ext appended when it has none.
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// The full path of the running program file, links resolved.
std::string ProgramFilePath();

// The directory of the path with its trailing "/" (empty when the path has no "/").
std::string ExtractFilePath(std::string_view path);

// True when both paths name one existing file (the same device and inode).
bool SameFile(const std::string& a, const std::string& b);

// Where writing to the path lands: the path itself unless it names a symbolic link, else where
// the link leads, through any further links (a relative link read from the link's folder), to
// a name that is no link or does not exist yet. Empty, with errno set, when the links loop or
// run longer than the system follows (ELOOP), a link cannot be read, or a link is one that the
// system refuses to follow (EACCES, see IsProtectedLink).
std::string PathThroughLinks(const std::string& path);

// True when the link at path stands in a sticky folder that anyone may write to (as /tmp) and
// is owned by neither this process's user nor the folder's owner: a link that another user may
// have planted there, which the kernel does not follow either (fs.protected_symlinks).
bool IsProtectedLink(const std::string& path);

// Why a link that IsProtectedLink holds is not followed, for an error message.
inline constexpr std::string_view kProtectedLinkReason =
    "it is a symbolic link in a sticky folder that anyone may write to, owned by neither you nor "
    "the folder's owner, and such a link is not followed";

}  // namespace orbitrelle

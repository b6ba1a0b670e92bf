#pragma once
// Where a program looks for its configuration files: its own folder first,
// as it always has, then the user's and the system's configuration folders
// (the XDG base directories; /etc as Debian has it).
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr char kSystemConfigRoot[] = "/etc";

// `own`, then $XDG_CONFIG_HOME/`program` ($HOME/.config/`program` when that
// is unset, empty or relative; left out without a home folder), then
// `systemRoot`/`program`.
std::vector<std::string> ConfigFolders(std::string own, std::string_view program,
                                       std::string_view systemRoot = kSystemConfigRoot);

// The same with the executable's folder as `own`, unless the program is
// installed in a folder of the system's programs: there a file beside it
// would be every user's, owned by no package, and would hide the user's and
// /etc's.
std::vector<std::string> ExecutableConfigFolders(std::string executableFolder,
                                                 std::string_view program,
                                                 std::string_view systemRoot = kSystemConfigRoot);

// True for the folders of Debian's PATH that packages and local installs put
// programs in (/usr/bin, /usr/local/bin, /bin and their sbin twins),
// however the path is spelt.
bool IsSystemProgramFolder(std::string_view folder);

// The first of `folders` (at least one) that holds a file with one of
// `names`; the first folder when none does.
std::string ChooseConfigFolder(const std::vector<std::string>& folders,
                               std::initializer_list<std::string_view> names);

// True when `path` names a file (not a folder), through symbolic links.
bool FileExists(const std::string& path);

}  // namespace platform

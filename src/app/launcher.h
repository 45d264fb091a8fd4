#pragma once
// The program's launcher: the small executable the user runs. A file handed to a running
// instance ("view FILE", "open FILE", as a file manager does) goes straight to it over the
// single-instance channel, before any library of the toolkit is loaded, so the picture appears
// without the start-up of a second copy of the program; everything else loads the program
// itself. Nothing here uses the toolkit.

#include "platform/file_names.h"

#include <optional>
#include <string>
#include <string_view>

namespace kvc::launcher {

// `file` made absolute against `cwd`, the launcher's own folder, so the instance (whose working
// folder is its own) finds the same file.
std::string AbsolutePath(const std::string& file, const std::string& cwd);

using platform::IsValidUtf8;

// The request text the instance's router reads: "Command " and the arguments as a JSON array
// of strings. The arguments must be valid UTF-8.
std::string CommandRequest(const std::string* arguments, int count);

// The request for "view FILE" or "open FILE" with FILE made absolute; nothing for any other
// command line (or a file name that is not UTF-8), which the program itself handles.
std::optional<std::string> ForwardedFileRequest(int argc, const char* const* argv,
                                                const std::string& cwd);

} // namespace kvc::launcher

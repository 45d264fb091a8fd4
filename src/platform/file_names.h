#pragma once
// File names that are not valid UTF-8. The toolkit reads every file name as UTF-8 and shows
// the bytes that are not as U+FFFD, so such a name cannot be handed back to open the file. The
// program reaches such a file through a symbolic link of its own with a name the toolkit can
// carry: the file's name as the toolkit shows it, in a private folder of the user's. Free of the
// toolkit, so the launcher can use it too.

#include <string>
#include <string_view>

namespace kvc::platform {

// Whether `text` is UTF-8 as the toolkit reads it (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text);

// `text` with each byte that is not part of valid UTF-8 shown as U+FFFD, as the toolkit shows it.
std::string Utf8Lossy(std::string_view text);

// The folder that holds the links: "names" in the single-instance channel's private folder.
std::string AliasRoot();

// A path the toolkit can carry for the file at `path` (absolute): `path` itself when it is valid
// UTF-8, else a symbolic link to it in AliasRoot() named as the toolkit shows the file's name.
// Empty when no such link can be made.
std::string ReadableAliasFor(const std::string& path);

// The entry of `folder` whose name the toolkit shows as `shownName` (U+FFFD for bytes that are
// not UTF-8); empty when there is none, or several that look alike.
std::string EntryShownAs(const std::string& folder, const std::string& shownName);

// Removes the links made more than a day ago.
void RemoveOldAliases();

} // namespace kvc::platform

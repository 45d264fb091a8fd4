#pragma once
// Reading and replacing whole files the way the program must: a picture or a settings file is
// either written completely and on the disk, or the file that was there stays as it was; and only
// regular files of a sane size are ever read, so a pipe, a device or a huge file cannot hang the
// program or fill its memory. Free of the toolkit, so the launcher can use it too.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kvc::platform {

// The largest file the program reads whole: a picture, a settings file, a file to view.
inline constexpr std::uint64_t kMaxReadableFileSize = std::uint64_t(1) << 30; // 1 GiB

// What a save does with a symbolic link at the file's name: follow it and replace its target
// (the user chose the name), or refuse (a name the program made up, in a folder others may write
// to, where a link would lead the file elsewhere).
enum class LinkAtName { Follow, Refuse };

// Writes `size` bytes into a new file beside `path`, waits until they are on the disk and only
// then renames the new file over `path`. A file that already stood there keeps its permissions,
// and a read-only one is not replaced. Returns an empty string on success, otherwise the
// system's reason (the old file, if any, is untouched and nothing is left behind).
std::string ReplaceFileDurably(const std::string& path, const void* data, std::size_t size,
                               LinkAtName links = LinkAtName::Follow);

// Removes the unfinished files that saves ended half-way (the program killed, the machine
// stopped) left in `folder`: only ours, by their name and owner, and none young enough to belong
// to a save still running.
void RemoveUnfinishedSaves(const std::string& folder);

enum class ReadFailure {
    None,
    Missing,    // no such file, or it cannot be opened
    NotRegular, // a folder, a pipe, a device, a socket
    TooLarge,   // above the limit
    ReadError,  // the system failed while reading
};

struct FileReadResult {
    ReadFailure failure = ReadFailure::None;
    std::string reason; // the system's words, when there are any
    bool ok() const { return failure == ReadFailure::None; }
};

// Reads a regular file of at most `maxSize` bytes into `out`. Opening never blocks, so a pipe
// with no writer fails at once instead of hanging.
FileReadResult ReadRegularFile(const std::string& path, std::string& out,
                               std::uint64_t maxSize = kMaxReadableFileSize);

// The same into memory of the caller's: `sized(n)` makes its buffer n bytes long and returns
// where they start (called with the file's size, and again with what was read when the file
// shrank meanwhile), so that a large file is read once, straight where it is kept.
FileReadResult ReadRegularFileInto(const std::string& path, std::uint64_t maxSize,
                                   const std::function<char*(std::size_t)>& sized);

// True for a regular file (not a link to one) that belongs to this process's user.
bool IsRegularFileOfOurs(const std::string& path);

// A full disk or a file-size limit must come back as an error from write(), not end the process.
void IgnoreFileSizeSignal();

} // namespace kvc::platform

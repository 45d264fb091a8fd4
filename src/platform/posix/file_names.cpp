/*
 * Checks and repairs UTF-8 text, and gives a path whose bytes are not valid UTF-8 a symbolic link
 * with a readable name. Links live in a subfolder of the instance folder's "names" root, one per
 * full path, named by a 64-bit hash of it. Every folder is created owner-only and rejected unless
 * it checks as a private folder of this user. EntryShownAs maps a repaired name back to the raw
 * entry it came from, and RemoveOldAliases clears subfolders untouched for a day.
 */
#include "platform/file_names.h"

#include "platform/instance_address.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kvc::platform {
namespace {

// The length of the valid UTF-8 sequence at `i`, or 0 when the byte there does not start one.
std::size_t SequenceAt(std::string_view text, std::size_t i) {
    // Example: bytes C3 A9 give one follow byte and code 0x03, then 0x03<<6 | 0x29 = 0xE9, so 2 is
    // returned; C0 and C1 are refused as leads, so two-byte forms are never overlong.
    const auto lead = std::uint8_t(text[i]);
    if (lead < 0x80)
        return 1;
    int follow = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // The last follow byte sits at i + follow, so a sequence cut off by the end of the text is
    // invalid.
    if (i + std::size_t(follow) >= text.size())
        return 0;
    for (int k = 1; k <= follow; ++k) {
        const auto next = std::uint8_t(text[i + std::size_t(k)]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past the last are not UTF-8.
    if ((follow == 2 && code < 0x800) || (follow == 3 && code < 0x10000) ||
        (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return std::size_t(follow) + 1;
}

// An existing folder is fine, since mkdir's result is ignored; the path is returned only if it is
// a directory owned by this user with no group or other bits.
std::string PrivateFolder(const std::string& path) {
    ::mkdir(path.c_str(), 0700);
    return IsPrivateFolderOfOurs(path) ? path : std::string();
}

std::string HashText(const std::string& text) {
    // Each byte is folded in by xor then multiply; the result prints as 16 lowercase hex digits,
    // which with the terminator fill the buffer.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : text)
        h = (h ^ std::uint8_t(c)) * 0x100000001b3ULL;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(h));
    return digits;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceAt(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// Each byte that starts no valid sequence becomes one U+FFFD and scanning resumes at the next
// byte, so valid input comes back unchanged.
std::string Utf8Lossy(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceAt(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string AliasRoot() {
    const std::string folder = InstanceFolder();
    return folder.empty() ? std::string() : folder + "/names";
}

std::string ReadableAliasFor(const std::string& path) {
    if (IsValidUtf8(path))
        return path;
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string root = AliasRoot();
    if (root.empty() || name.empty() || PrivateFolder(root).empty())
        return {};
    // One folder a file, so that files whose names look alike keep links of their own.
    const std::string folder = PrivateFolder(root + "/" + HashText(path));
    if (folder.empty())
        return {};
    const std::string alias = folder + "/" + Utf8Lossy(name);
    // Two spare bytes let readlink expose a longer target: a link is reused only if its target is
    // exactly path, and any other entry of that name is replaced.
    std::vector<char> target(path.size() + 2);
    const ssize_t n = ::readlink(alias.c_str(), target.data(), target.size());
    if (n == ssize_t(path.size()) && std::string(target.data(), std::size_t(n)) == path)
        return alias;
    ::unlink(alias.c_str());
    return ::symlink(path.c_str(), alias.c_str()) == 0 ? alias : std::string();
}

// Several raw names can repair to the same text, such as two differing only in one invalid byte,
// so a path comes back only when exactly one entry matches.
std::string EntryShownAs(const std::string& folder, const std::string& shownName) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    std::string found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (Utf8Lossy(name) == shownName) {
            found = name;
            ++matches;
        }
    }
    ::closedir(dir);
    return matches == 1 ? folder + "/" + found : std::string();
}

void RemoveOldAliases() {
    const std::string root = AliasRoot();
    DIR* dir = root.empty() ? nullptr : ::opendir(root.c_str());
    if (!dir)
        return;
    constexpr time_t kADay = 24 * 60 * 60;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string sub = root + "/" + name;
        struct stat st {};
        // lstat does not follow links; only real subfolders modified at least a day ago are
        // emptied and removed.
        if (::lstat(sub.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || now - st.st_mtime < kADay)
            continue;
        if (DIR* inner = ::opendir(sub.c_str())) {
            while (const dirent* link = ::readdir(inner)) {
                const std::string linkName = link->d_name;
                if (linkName != "." && linkName != "..")
                    ::unlink((sub + "/" + linkName).c_str());
            }
            ::closedir(inner);
        }
        ::rmdir(sub.c_str());
    }
    ::closedir(dir);
}

} // namespace kvc::platform

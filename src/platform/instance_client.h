#pragma once
// The single-instance channel as a later start speaks it, without the toolkit: the program's
// launcher hands a request to a running instance with this before any library of the toolkit
// is loaded. Frames and replies as the channel carries them (see local_instance_channel.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvc::platform {

// A frame of the channel: a 4-byte little-endian length, then the payload.
std::string Frame(std::string_view payload);

struct Reply {
    int32_t code = 0;
    std::string message;
};

// The reply frame at the front of `buffer` once it is complete: a 4-byte little-endian result
// code and the message. `bad` is set for a frame that cannot be one.
std::optional<Reply> TakeReply(const std::string& buffer, bool& bad);

enum class Outcome { NoInstance, Answered, Lost };

// Hands `request` to the instance that holds the lock in `folder`. NoInstance when no instance
// runs or it cannot be reached before anything was sent (the program then carries the command
// out itself); Lost when it went silent after the request was sent.
Outcome SendToRunningInstance(const std::string& folder, const std::string& name,
                              const std::string& request, Reply& reply);

} // namespace kvc::platform

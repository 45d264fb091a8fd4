#pragma once
// Single-instance channel over a local socket in a folder only the user can enter. A lock file
// beside the socket decides which process is the first; the socket carries the requests.
//
// Wire format, both directions: frames of a 4-byte little-endian length and that many bytes.
// A request frame is UTF-8 text (the activation text is exactly "Show Me"); a reply frame is a
// 4-byte little-endian result code followed by UTF-8 text.

#include "instance_address.h"
#include "platform.h"

#include <QString>

namespace kvc::platform {

// The channel's name and folder as `InstanceChannelNameFor` and `InstanceFolder` give them.
QString InstanceChannelName(const QString& display);
QString InstanceChannelFolder();

std::unique_ptr<InstanceChannel> CreateLocalInstanceChannel(const QString& folder,
                                                            const QString& name);

constexpr qsizetype kMaxInstanceFrame = 1 << 20;

} // namespace kvc::platform

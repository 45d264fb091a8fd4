#pragma once
// Sway's IPC socket ($SWAYSOCK): one request, one answer. A message is "i3-ipc", the payload's
// length and the message type (both in the machine's byte order), then the payload.

#include <QByteArray>
#include <QJsonObject>
#include <QRect>
#include <QString>

namespace kvc::platform::sway {

enum class Message : quint32 { RunCommand = 0, GetOutputs = 3, GetTree = 4 };

// The answer's payload; empty when the socket cannot be reached or does not answer in time.
QByteArray Request(const QString& socket, Message type, const QByteArray& payload = {});

// A rectangle as sway writes it ({"x", "y", "width", "height"}).
QRect RectOf(const QJsonObject& r);

} // namespace kvc::platform::sway

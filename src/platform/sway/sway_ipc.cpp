/*
 * Sends one sway IPC request over a new local socket and returns the answer's payload. Also reads
 * a sway rectangle from its JSON.
 */
#include "sway_ipc.h"

#include <QLocalSocket>

#include <cstring>

namespace kvc::platform::sway {

QByteArray Request(const QString& socketPath, Message type, const QByteArray& payload) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(1000))
        return {};
    QByteArray message("i3-ipc");
    // Length and type are written as raw 32-bit integers in the machine's byte order.
    const quint32 header[2] = {quint32(payload.size()), quint32(type)};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message.append(payload);
    socket.write(message);
    constexpr qsizetype kHeader = 14; // "i3-ipc", length, type
    QByteArray answer;
    // Reads until the header and the whole payload have arrived, each wait lasting up to 2 s; a
    // 120-byte payload needs 134 bytes in all. The answer's type field is not checked. A closed
    // socket or a silent server gives an empty result.
    while (socket.waitForReadyRead(2000)) {
        answer += socket.readAll();
        if (answer.size() >= kHeader) {
            quint32 length = 0;
            std::memcpy(&length, answer.constData() + 6, sizeof length);
            if (answer.size() >= kHeader + qsizetype(length))
                return answer.mid(kHeader, length);
        }
    }
    return {};
}

QRect RectOf(const QJsonObject& r) {
    // Missing keys read as 0.
    return QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                 r.value(QStringLiteral("width")).toInt(),
                 r.value(QStringLiteral("height")).toInt());
}

} // namespace kvc::platform::sway

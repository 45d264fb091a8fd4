/*
 * Turns a drag into a local file path and keeps the bytes, size and time of a freshly written
 * dropped file, so that it can still be opened after the drag even if its source deletes it.
 */
#include "dropped_picture.h"

#include "base/system_helpers.h"
#include "imaging/image_io.h"
#include "platform/file_names.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace kvc {

QString DraggedFile(const QMimeData* data) {
    if (!data->hasUrls() || data->urls().isEmpty() || !data->urls().first().isLocalFile())
        return QString();
    const QUrl url = data->urls().first();
    QString path = url.toLocalFile();
    // U+FFFD in the decoded path marks bytes that were not valid UTF-8; the existence check spares
    // real names that contain that character.
    if (path.contains(QChar(0xFFFD)) && !QFileInfo::exists(path)) {
        // A name that is not UTF-8: its bytes stand percent-encoded in the address, and the file
        // is reached through the program's own link.
        const QByteArray raw =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        const std::string alias = platform::ReadableAliasFor(raw.toStdString());
        // With no alias, the garbled path stays and the isFile check below rejects it.
        if (!alias.empty())
            path = QString::fromStdString(alias);
    }
    return QFileInfo(path).isFile() ? path : QString();
}

DroppedPicture KeepDroppedPicture(const QString& path) {
    DroppedPicture dropped{path, {}, 0, {}};
    if (IsRecentFile(path)) {
        WaitFileUnlocked(path);
        dropped.data = imaging::ReadPictureFile(path);
        // An unreadable file leaves size zero and time null, as an older file does.
        if (!dropped.data.isEmpty()) {
            dropped.size = dropped.data.size();
            dropped.time = QFileInfo(path).lastModified();
        }
    }
    return dropped;
}

} // namespace kvc

#pragma once
// A picture file dragged onto the panel: which file a drag carries, and what is kept of it
// until it opens once the drag has finished.

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QMimeData;

namespace kvc {

// A file written moments ago may be a browser's download, removed once the drag ends: its bytes
// are kept, with its size and time.
struct DroppedPicture {
    QString path;
    QByteArray data;
    qint64 size = 0;
    QDateTime time;
};

// The first file of a drag, when it is an existing file (a folder is not one); empty otherwise.
QString DraggedFile(const QMimeData* data);
// Reads what must be kept of a file dropped now (nothing but its name for an older file).
DroppedPicture KeepDroppedPicture(const QString& path);

} // namespace kvc

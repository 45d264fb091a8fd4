#pragma once
// Reading and writing pictures by the formats of the codec table.

#include "codecs/codec.h"

#include "platform/file_access.h"

#include <QImage>
#include <QString>

#include <optional>

namespace kvc::imaging {

struct SaveResult {
    bool ok = false;
    QString error; // why it failed, for the user
};

// Lower-case extension with its dot (".png"), or empty.
QString ExtensionOf(const QString& path);
bool CanWriteExtension(const QString& extension);

// Encodes the picture in the format of the path's extension and writes it through a temporary
// file that replaces `path` only when complete.
// `links` says what a symbolic link standing at `path` does (see ReplaceFileDurably).
SaveResult SaveImageFile(const QImage& image, const QString& path, const SaveOptions& options = {},
                         platform::LinkAtName links = platform::LinkAtName::Follow);
// The file's bytes in the format of `extension`; empty when it cannot be encoded.
QByteArray EncodeImage(const QImage& image, const QString& extension, const SaveOptions& options);

// The bytes of a picture file: only a regular file, of at most the size any decoder accepts, is
// read (a pipe, a device or a huge file would hang the program or fill its memory). Empty when
// it cannot be read; `why`, when given, then says why for the user.
QByteArray ReadPictureFile(const QString& path, QString* why = nullptr);

// The picture in `data`: the format is told by the contents, else by `extensionHint`. A null
// image when it is none the program reads, damaged, or larger than the decoding cap.
QImage ReadImage(const QByteArray& data, const QString& extensionHint = QString());

} // namespace kvc::imaging

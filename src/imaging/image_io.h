#pragma once
// Writing pictures to files by the format their extension names.

#include <QImage>
#include <QString>

namespace kvc::imaging {

struct SaveOptions {
    int jpegQuality = 90;
    int dotsPerInch = 0; // stamped into the file when > 0
    int pngLevel = 3;
};

struct SaveResult {
    bool ok = false;
    QString error; // why it failed, for the user
};

// Lower-case extension with its dot (".png"), or empty.
QString ExtensionOf(const QString& path);
bool CanWriteExtension(const QString& extension);

// Encodes the picture in the format of the path's extension and writes it through a temporary
// file that replaces `path` only when complete.
SaveResult SaveImageFile(const QImage& image, const QString& path, const SaveOptions& options = {});

} // namespace kvc::imaging

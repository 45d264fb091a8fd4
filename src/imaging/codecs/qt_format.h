#pragma once
// Reading and writing through the toolkit's own image plugins, with the decoding cap applied.

#include "codec.h"

#include <QImageWriter>

#include <functional>

namespace kvc::imaging {

// The picture in `data` as the plugin `format` reads it; null when it is not one or too large.
QImage ReadWithQt(const QByteArray& data, const char* format);
// The bytes of `image` as the plugin `format` writes it; `setUp` sets the writer's options.
QByteArray WriteWithQt(const QImage& image, const char* format, const SaveOptions& options,
                       const std::function<void(QImageWriter&)>& setUp = {});
// `image` with the resolution of the options stamped in.
QImage WithResolution(QImage image, int dotsPerInch);

} // namespace kvc::imaging

#pragma once
// Photographs with EXIF for the tests, written by exiv2 itself.

#include <QByteArray>
#include <exiv2/exiv2.hpp>

#include <functional>

namespace kvc::testing_support {

// The JPEG with EXIF written by exiv2 itself.
inline QByteArray WithExif(const QByteArray& jpeg,
                           const std::function<void(Exiv2::ExifData&)>& fill) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                           long(jpeg.size()));
    image->readMetadata();
    Exiv2::ExifData exif;
    fill(exif);
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf data = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char*>(data.pData_), data.size_);
}

} // namespace kvc::testing_support

/*
 * Allocates large RGB32 pictures on memory chosen once per process from what virtio devices in
 * sysfs report: huge pages, or ordinary prefaulted pages when a balloon device reports free pages.
 * Pictures under 2 MiB get a plain QImage, as does a failed special allocation. BackgroundPrefault
 * faults in a new picture's pages on its own thread and joins it on destruction. Helpers copy
 * pixel rows as opaque and assemble a picture from placed parts.
 */
#include "platform/picture_memory.h"

#include <QPainter>

#include <cstring>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace kvc::platform {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr int kVirtioBalloon = 5;
constexpr int kFreePageReporting = 5; // VIRTIO_BALLOON_F_REPORTING

QString ReadLine(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine()).trimmed() : QString();
}

void FreeAligned(void* pixels) {
    std::free(pixels);
}

struct Mapping {
    void* address;
    size_t bytes;
};

// munmap needs the length as well as the address, so both travel in a heap Mapping freed here.
void Unmap(void* info) {
    auto* m = static_cast<Mapping*>(info);
    munmap(m->address, m->bytes);
    delete m;
}

QImage Wrap(void* pixels, const QSize& size, QImageCleanupFunction cleanup, void* info) {
    return QImage(static_cast<uchar*>(pixels), size.width(), size.height(), size.width() * 4,
                  QImage::Format_RGB32, cleanup, info);
}

QImage OnHugePages(const QSize& size, size_t bytes) {
    // aligned_alloc wants a multiple of the alignment. Example: 1920×1080×4 = 8,294,400 bytes
    // rounds up to 8,388,608, four huge pages.
    const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* pixels = std::aligned_alloc(kHugePage, rounded);
    if (pixels == nullptr)
        return QImage(size, QImage::Format_RGB32);
    madvise(pixels, rounded, MADV_HUGEPAGE);
    return Wrap(pixels, size, FreeAligned, pixels);
}

QImage OnPrefaultedPages(const QSize& size, size_t bytes) {
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pixels == MAP_FAILED)
        return QImage(size, QImage::Format_RGB32);
    // Ordinary pages even where huge pages are the rule.
    madvise(pixels, bytes, MADV_NOHUGEPAGE);
    return Wrap(pixels, size, Unmap, new Mapping{pixels, bytes});
}

} // namespace

bool ReportsFreePages(const QString& deviceId, const QString& features) {
    bool ok = false;
    // The device id is parsed as hex, and the features text must have '1' at index
    // kFreePageReporting; shorter text means no.
    return deviceId.toInt(&ok, 16) == kVirtioBalloon && ok &&
           features.size() > kFreePageReporting && features[kFreePageReporting] == QLatin1Char('1');
}

PictureBacking ChoosePictureBacking() {
    // Worked out on first call and reused for the life of the process.
    static const PictureBacking chosen = [] {
        const QString root = QStringLiteral("/sys/bus/virtio/devices");
        for (const QString& device : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString path = root + QLatin1Char('/') + device;
            if (ReportsFreePages(ReadLine(path + QStringLiteral("/device")),
                                 ReadLine(path + QStringLiteral("/features"))))
                return PictureBacking::PrefaultedPages;
        }
        return PictureBacking::HugePages;
    }();
    return chosen;
}

BackgroundPrefault::BackgroundPrefault(QImage& picture, PictureBacking backing) {
#ifdef MADV_POPULATE_WRITE
    const size_t bytes = size_t(picture.sizeInBytes());
    if (backing != PictureBacking::PrefaultedPages || bytes < kHugePage)
        return;
    uchar* pixels = picture.bits(); // the picture's own memory: it is not shared yet
    // Whole pages only: the mapping starts on a page, and the last partial one is left to the
    // writer.
    const size_t pages = bytes & ~size_t(sysconf(_SC_PAGESIZE) - 1);
    // Example: 3,000,000 bytes with 4096-byte pages gives 2,998,272.
    thread_ = std::thread([pixels, pages] { madvise(pixels, pages, MADV_POPULATE_WRITE); });
#else
    (void)picture;
    (void)backing;
#endif
}

BackgroundPrefault::~BackgroundPrefault() {
    if (thread_.joinable())
        thread_.join();
}

QImage NewRgb32Picture(const QSize& size, PictureBacking backing) {
    const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
    if (bytes < kHugePage)
        return QImage(size, QImage::Format_RGB32);
    return backing == PictureBacking::HugePages ? OnHugePages(size, bytes)
                                                : OnPrefaultedPages(size, bytes);
}

void CopyRowsOpaque(const uchar* from, size_t fromStride, int width, int rows, uchar* to,
                    size_t toStride) {
    for (int y = 0; y < rows; ++y) {
        // Strides are in bytes and may exceed width × 4; memcpy reads each pixel without assuming
        // alignment.
        const uchar* src = from + size_t(y) * fromStride;
        auto* dst = reinterpret_cast<uint32_t*>(to + size_t(y) * toStride);
        for (int i = 0; i < width; ++i) {
            uint32_t v;
            std::memcpy(&v, src + 4 * size_t(i), 4);
            dst[i] = v | 0xff000000u;
        }
    }
}

QImage ComposePlaced(const QRect& rect, const QVector<QRect>& places,
                     const std::function<QImage(int)>& source) {
    QImage out(rect.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < places.size(); ++i) {
        const QRect part = places[i].intersected(rect);
        if (part.isEmpty())
            continue;
        // source is asked only for places that overlap rect; one null image makes the whole result
        // null.
        const QImage shown = source(i);
        if (shown.isNull())
            return {};
        // Example: rect at (100,0) and a 150-wide place at (0,0) overlap in 50 columns, drawn at
        // (0,0) from the source's column 100.
        p.drawImage(part.topLeft() - rect.topLeft(), shown, part.translated(-places[i].topLeft()));
    }
    return out;
}

} // namespace kvc::platform

#pragma once
// Memory for a large picture that is about to be written from end to end (a screen grab). How it
// is best backed depends on the machine: where the kernel hands free memory back to a
// hypervisor (free page reporting), every fresh huge page costs the host's faults as well, and
// large pages make a capture slow now and then and every time after a pause; elsewhere huge pages
// save a fault per 4 KiB.

#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

#include <functional>
#include <thread>

namespace kvc::platform {

enum class PictureBacking {
    HugePages,      // madvised huge pages, made present as they are first written
    PrefaultedPages // ordinary pages, made present ahead of the writer (BackgroundPrefault)
};

// Whether a virtio memory balloon with this device id and feature bits ("0110...", bit 0 first,
// as the kernel lists them) takes free pages back from the machine.
bool ReportsFreePages(const QString& deviceId, const QString& features);

// The backing for this machine, decided once from the devices the kernel lists.
PictureBacking ChoosePictureBacking();

// An RGB32 picture of `size` backed as `backing` says (a plain picture when it is small or the
// memory cannot be had that way); null when there is no memory at all.
QImage NewRgb32Picture(const QSize& size, PictureBacking backing = ChoosePictureBacking());

// Copies `rows` rows of 32-bit pixels whose fourth byte the source leaves undefined (an X server's
// or a compositor's 24-bit-deep pixels) and sets it opaque: a grab hands on defined pixels, so that
// equal colours compare equal wherever pictures meet.
void CopyRowsOpaque(const uchar* from, size_t fromStride, int width, int rows, uchar* to,
                    size_t toStride);

// A picture of `rect` (screen coordinates), white where no source covers it, with each source
// picture drawn at its place; `source(i)` gives the picture placed at `places[i]`, asked only
// where it shows. Null when a source that shows is null.
QImage ComposePlaced(const QRect& rect, const QVector<QRect>& places,
                     const std::function<QImage(int)>& source);

// Makes the pages of a picture from NewRgb32Picture present on another thread while the caller
// writes it from the top (a page the caller reaches first is faulted in as usual), so that the
// kernel's work on fresh memory runs beside the writing. Nothing for huge pages or small
// pictures; the thread is joined when the object goes, before the picture may be freed.
class BackgroundPrefault {
public:
    explicit BackgroundPrefault(QImage& picture, PictureBacking backing = ChoosePictureBacking());
    ~BackgroundPrefault();
    BackgroundPrefault(const BackgroundPrefault&) = delete;
    BackgroundPrefault& operator=(const BackgroundPrefault&) = delete;

private:
    std::thread thread_;
};

} // namespace kvc::platform

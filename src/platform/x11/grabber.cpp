// Screen grabs of the root window: MIT-SHM into a shared segment, GetImage as the fallback.

#include "x11_services.h"

#include "platform/picture_memory.h"

#include <QRegion>

#include <algorithm>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

namespace kvc::platform::x11 {
namespace {

// Two slots of a shared segment that the server fills in turn, one band of rows each. The
// segment lives as long as the grabber: a fresh segment as large as the screen costs the server
// a page fault per page on every grab, several times the copy itself.
constexpr size_t kSlotBytes = size_t(1) << 20;

struct ShmSlots {
    uchar* address = nullptr;
    xcb_shm_seg_t seg = 0;
    size_t slotBytes = 0;
};

// Grabs are taken on one thread: the two slots are shared by every grab.
class XGrabber final : public ScreenGrabber {
public:
    XGrabber(Conn x, const Desktop& desktop) : x_(std::move(x)), desktop_(desktop) {}
    ~XGrabber() override { releaseSlots(); }

    QImage grab(const QRect& rect) override {
        if (rect.isEmpty())
            return {};
        const QRect rootRect(0, 0, x_->screen()->width_in_pixels, x_->screen()->height_in_pixels);
        const QRect inside = rect.intersected(rootRect);
        const QVector<QRect> monitors = desktop_.monitors();
        const bool coveredByMonitors = [&] {
            QRegion r(rect);
            for (const QRect& m : monitors)
                r -= m;
            return r.isEmpty();
        }();
        if (inside == rect && coveredByMonitors)
            return grabRoot(rect); // the common case: no copy beyond the server's own

        QImage out(rect.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        if (!inside.isEmpty()) {
            const QImage part = grabRoot(inside);
            if (part.isNull())
                return {};
            QRegion shown;
            for (const QRect& m : monitors)
                shown += m.intersected(inside);
            for (const QRect& r : shown) {
                for (int y = r.top(); y <= r.bottom(); ++y)
                    memcpy(out.scanLine(y - rect.top()) + 4 * (r.left() - rect.left()),
                           part.constScanLine(y - inside.top()) + 4 * (r.left() - inside.left()),
                           size_t(4 * r.width()));
            }
        }
        return out;
    }

private:
    bool rootIs32bpp() const {
        const xcb_setup_t* setup = xcb_get_setup(x_->c());
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
            if (it.data->depth == x_->screen()->root_depth)
                return it.data->bits_per_pixel == 32 && x_->screen()->root_depth >= 24;
        return false;
    }

    QImage grabRoot(const QRect& r) {
        if (!rootIs32bpp())
            return {};
        if (x_->hasShm() && !shmBroken_) {
            QImage img = grabShm(r);
            if (!img.isNull())
                return img;
            shmBroken_ = true; // e.g. a remote display: fall back for the rest of the run
        }
        return grabPlain(r);
    }

    // Grabs `r` band by band through the two slots: while the server fills one, the band
    // before it is copied out of the other.
    QImage grabShm(const QRect& r) {
        const size_t rowBytes = size_t(r.width()) * 4;
        if (!ensureSlots(rowBytes))
            return {};
        const int bandRows = int(slots_.slotBytes / rowBytes);
        const int bands = (r.height() + bandRows - 1) / bandRows;
        QImage img = NewRgb32Picture(r.size());
        if (img.isNull())
            return {};
        const BackgroundPrefault prefault(img);
        xcb_shm_get_image_cookie_t pending[2];
        const auto request = [&](int band) {
            const int top = band * bandRows;
            const int rows = std::min(bandRows, r.height() - top);
            pending[band & 1] = xcb_shm_get_image(
                x_->c(), x_->root(), int16_t(r.x()), int16_t(r.y() + top), uint16_t(r.width()),
                uint16_t(rows), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, slots_.seg,
                uint32_t((band & 1) * slots_.slotBytes));
        };
        request(0);
        if (bands > 1)
            request(1);
        xcb_flush(x_->c());
        for (int band = 0; band < bands; ++band) {
            if (!x_->reply(xcb_shm_get_image_reply, pending[band & 1])) {
                if (band + 1 < bands)
                    xcb_discard_reply(x_->c(), pending[(band + 1) & 1].sequence);
                return {};
            }
            const int top = band * bandRows;
            const int rows = std::min(bandRows, r.height() - top);
            CopyRowsOpaque(slots_.address + (band & 1) * slots_.slotBytes, rowBytes, r.width(),
                           rows, img.scanLine(top), size_t(img.bytesPerLine()));
            if (band + 2 < bands) {
                request(band + 2);
                xcb_flush(x_->c());
            }
        }
        return img;
    }

    // Makes sure two slots of at least one row each are attached; a row wider than the slots
    // have room for (a wider screen since) replaces them.
    bool ensureSlots(size_t rowBytes) {
        if (slots_.seg && slots_.slotBytes >= rowBytes)
            return true;
        releaseSlots();
        const size_t slotBytes = std::max(kSlotBytes / rowBytes, size_t(1)) * rowBytes;
        const int shmId = shmget(IPC_PRIVATE, 2 * slotBytes, IPC_CREAT | 0600);
        if (shmId < 0)
            return false;
        void* address = shmat(shmId, nullptr, 0);
        shmctl(shmId, IPC_RMID, nullptr); // freed once both sides have detached
        if (address == reinterpret_cast<void*>(-1))
            return false;
        slots_.address = static_cast<uchar*>(address);
        const xcb_shm_seg_t seg = xcb_generate_id(x_->c());
        xcb_void_cookie_t attach = xcb_shm_attach_checked(x_->c(), seg, uint32_t(shmId), 0);
        if (xcb_generic_error_t* e = xcb_request_check(x_->c(), attach)) {
            free(e);
            releaseSlots();
            return false;
        }
        slots_.seg = seg;
        slots_.slotBytes = slotBytes;
        return true;
    }

    void releaseSlots() {
        if (slots_.seg) {
            xcb_shm_detach(x_->c(), slots_.seg);
            xcb_flush(x_->c());
        }
        if (slots_.address)
            shmdt(slots_.address);
        slots_ = ShmSlots();
    }

    QImage grabPlain(const QRect& r) {
        const auto reply = x_->reply(xcb_get_image_reply,
                                     xcb_get_image(x_->c(), XCB_IMAGE_FORMAT_Z_PIXMAP, x_->root(),
                                                   int16_t(r.x()), int16_t(r.y()),
                                                   uint16_t(r.width()), uint16_t(r.height()), ~0u));
        if (!reply)
            return {};
        const int len = xcb_get_image_data_length(reply.get());
        if (len < r.width() * r.height() * 4)
            return {};
        QImage img = NewRgb32Picture(r.size());
        const uint8_t* src = xcb_get_image_data(reply.get());
        if (img.isNull())
            return {};
        CopyRowsOpaque(src, size_t(r.width()) * 4, r.width(), r.height(), img.scanLine(0),
                       size_t(img.bytesPerLine()));
        return img;
    }

    Conn x_;
    const Desktop& desktop_;
    bool shmBroken_ = false;
    ShmSlots slots_;
};

} // namespace

std::unique_ptr<ScreenGrabber> CreateXGrabber(Conn x, const Desktop& desktop) {
    return std::make_unique<XGrabber>(std::move(x), desktop);
}

} // namespace kvc::platform::x11

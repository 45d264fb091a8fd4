// Screen grabs of the root window: MIT-SHM into a shared segment, GetImage as the fallback.

#include "x11_services.h"

#include <QRegion>

#include <cstring>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/shm.h>

namespace kvc::platform::x11 {
namespace {

struct ShmImage {
    int shmId = -1;
    void* address = nullptr;
    Conn x;
    xcb_shm_seg_t seg = 0;
};

void ReleaseShm(void* info) {
    auto* shm = static_cast<ShmImage*>(info);
    if (shm->seg)
        xcb_shm_detach(shm->x->c(), shm->seg);
    xcb_flush(shm->x->c());
    shm->x->dropQueued();
    if (shm->address)
        shmdt(shm->address);
    delete shm;
}

// Maps every page the server just filled into this process in one call instead of a page
// fault per page on the first read, which on a large screen costs more than the grab itself.
// Kernels before 5.14 refuse the call and simply fault page by page.
void MapIntoThisProcess(void* address, size_t bytes) {
    madvise(address, bytes, MADV_POPULATE_READ);
}

class XGrabber final : public ScreenGrabber {
public:
    XGrabber(Conn x, const Desktop& desktop) : x_(std::move(x)), desktop_(desktop) {}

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

    QImage grabShm(const QRect& r) {
        const size_t bytes = size_t(r.width()) * size_t(r.height()) * 4;
        auto* shm = new ShmImage;
        shm->x = x_;
        shm->shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shm->shmId < 0) {
            delete shm;
            return {};
        }
        shm->address = shmat(shm->shmId, nullptr, 0);
        shmctl(shm->shmId, IPC_RMID, nullptr); // freed once both sides have detached
        if (shm->address == reinterpret_cast<void*>(-1)) {
            shm->address = nullptr;
            ReleaseShm(shm);
            return {};
        }
        shm->seg = xcb_generate_id(x_->c());
        xcb_void_cookie_t attach =
            xcb_shm_attach_checked(x_->c(), shm->seg, uint32_t(shm->shmId), 0);
        if (xcb_generic_error_t* e = xcb_request_check(x_->c(), attach)) {
            free(e);
            shm->seg = 0;
            ReleaseShm(shm);
            return {};
        }
        const auto reply =
            x_->reply(xcb_shm_get_image_reply,
                      xcb_shm_get_image(x_->c(), x_->root(), int16_t(r.x()), int16_t(r.y()),
                                        uint16_t(r.width()), uint16_t(r.height()), ~0u,
                                        XCB_IMAGE_FORMAT_Z_PIXMAP, shm->seg, 0));
        if (!reply) {
            ReleaseShm(shm);
            return {};
        }
        MapIntoThisProcess(shm->address, bytes);
        // The image shares the segment; it is released when the last copy of the image goes.
        QImage img(static_cast<uchar*>(shm->address), r.width(), r.height(), r.width() * 4,
                   QImage::Format_RGB32, ReleaseShm, shm);
        return img;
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
        QImage img(r.size(), QImage::Format_RGB32);
        const uint8_t* src = xcb_get_image_data(reply.get());
        for (int y = 0; y < r.height(); ++y)
            memcpy(img.scanLine(y), src + size_t(y) * r.width() * 4, size_t(r.width()) * 4);
        return img;
    }

    Conn x_;
    const Desktop& desktop_;
    bool shmBroken_ = false;
};

} // namespace

std::unique_ptr<ScreenGrabber> CreateXGrabber(Conn x, const Desktop& desktop) {
    return std::make_unique<XGrabber>(std::move(x), desktop);
}

} // namespace kvc::platform::x11

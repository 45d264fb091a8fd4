// The outputs' pixels through the wlroots screen copy: each output's frame copied into shared
// memory, composed where a grab spans outputs or outputs of lower density.
#include "wayland_services.h"

#include "platform/picture_memory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace kvc::platform::wayland {
namespace {

// One frame of one output copied into shared memory.
class FrameCopy {
public:
    FrameCopy(Connection& c, const Output& output)
        : c_(c),
          frame_(zwlr_screencopy_manager_v1_capture_output(c.screencopy(), 0, output.proxy)) {
        static const zwlr_screencopy_frame_v1_listener listener = {
            &FrameCopy::onBuffer,
            [](void* d, zwlr_screencopy_frame_v1*, uint32_t flags) {
                static_cast<FrameCopy*>(d)->yInvert_ =
                    flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
            },
            [](void* d, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
                static_cast<FrameCopy*>(d)->state_ = State::Ready;
            },
            [](void* d, zwlr_screencopy_frame_v1*) {
                static_cast<FrameCopy*>(d)->state_ = State::Failed;
            },
            nullptr,
            nullptr,
            nullptr};
        zwlr_screencopy_frame_v1_add_listener(frame_, &listener, this);
    }
    FrameCopy(const FrameCopy&) = delete;
    FrameCopy& operator=(const FrameCopy&) = delete;
    ~FrameCopy() {
        if (buffer_)
            wl_buffer_destroy(buffer_);
        if (pixels_)
            munmap(pixels_, bytes_);
        zwlr_screencopy_frame_v1_destroy(frame_);
    }

    // The output's picture; null when the compositor could not give it.
    QImage take() {
        while (state_ == State::Waiting)
            if (wl_display_dispatch(c_.display()) < 0)
                return {};
        if (state_ != State::Ready || !pixels_)
            return {};
        QImage shown(static_cast<const uchar*>(pixels_), int(width_), int(height_), int(stride_),
                     format_ == WL_SHM_FORMAT_ARGB8888 || format_ == WL_SHM_FORMAT_XRGB8888
                         ? QImage::Format_RGB32
                         : QImage::Format_Invalid);
        if (shown.isNull())
            return {};
        QImage out(shown.size(), QImage::Format_RGB32);
        if (out.isNull())
            return {};
        CopyRowsOpaque(shown.constBits(), size_t(shown.bytesPerLine()), shown.width(),
                       shown.height(), out.bits(), size_t(out.bytesPerLine()));
        return yInvert_ ? out.mirrored(false, true) : out;
    }

private:
    enum class State { Waiting, Ready, Failed };

    static void onBuffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format,
                         uint32_t width, uint32_t height, uint32_t stride) {
        auto* self = static_cast<FrameCopy*>(data);
        self->format_ = format;
        self->width_ = width;
        self->height_ = height;
        self->stride_ = stride;
        self->bytes_ = size_t(stride) * height;
        const int fd = memfd_create("kvc-screencopy", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(self->bytes_)) < 0) {
            if (fd >= 0)
                close(fd);
            self->state_ = State::Failed;
            return;
        }
        void* pixels = mmap(nullptr, self->bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            close(fd);
            self->state_ = State::Failed;
            return;
        }
        self->pixels_ = pixels;
        wl_shm_pool* pool = wl_shm_create_pool(self->c_.shm(), fd, int32_t(self->bytes_));
        self->buffer_ = wl_shm_pool_create_buffer(pool, 0, int32_t(width), int32_t(height),
                                                  int32_t(stride), format);
        wl_shm_pool_destroy(pool);
        close(fd);
        zwlr_screencopy_frame_v1_copy(frame, self->buffer_);
    }

    Connection& c_;
    zwlr_screencopy_frame_v1* frame_;
    State state_ = State::Waiting;
    uint32_t format_ = 0, width_ = 0, height_ = 0, stride_ = 0;
    size_t bytes_ = 0;
    void* pixels_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    bool yInvert_ = false;
};

class ScreencopyGrabber final : public ScreenGrabber {
public:
    explicit ScreencopyGrabber(Conn c) : c_(std::move(c)) {}
    QImage grab(const QRect& rect) override {
        if (rect.isEmpty())
            return {};
        // The usual case, one whole output at the layout's density: its frame is the picture.
        for (const auto& o : c_->outputs())
            if (c_->screenRect(*o) == rect && o->pixels == rect.size())
                return FrameCopy(*c_, *o).take();
        QVector<QRect> places;
        for (const auto& o : c_->outputs())
            places << c_->screenRect(*o);
        return ComposePlaced(rect, places, [&](int i) {
            return AtDensity(FrameCopy(*c_, *c_->outputs()[size_t(i)]).take(), places[i].size());
        });
    }
    QImage grabMonitor(const QRect& monitor) override {
        for (const auto& o : c_->outputs())
            if (c_->screenRect(*o) == monitor)
                return FrameCopy(*c_, *o).take();
        return grab(monitor);
    }

private:
    // An output's frame at the size it takes in screen coordinates: as it is at the layout's
    // density, each pixel repeated for a whole-number ratio, smoothly scaled otherwise.
    static QImage AtDensity(const QImage& frame, const QSize& size) {
        if (frame.isNull() || frame.size() == size)
            return frame;
        const bool whole = size.width() % frame.width() == 0 &&
                           size.height() % frame.height() == 0 &&
                           size.width() / frame.width() == size.height() / frame.height();
        return frame.scaled(size, Qt::IgnoreAspectRatio,
                            whole ? Qt::FastTransformation : Qt::SmoothTransformation);
    }

    Conn c_;
};

} // namespace

std::unique_ptr<ScreenGrabber> CreateScreencopyGrabber(Conn c) {
    return std::make_unique<ScreencopyGrabber>(std::move(c));
}

} // namespace kvc::platform::wayland

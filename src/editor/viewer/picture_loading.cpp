/*
 * Chooses a reduced JPEG scale for a view, and runs one picture decode either on a worker thread
 * begun by start() or inline in take(), which waits for that worker before handing the result
 * over.
 */
#include "picture_loading.h"

#include <cmath>

namespace kvc {

int ReducedEighthsFor(const QSize& full, const QSize& shown) {
    for (int eighths = 1; eighths <= 4; ++eighths) {
        // Sizes are rounded up. For a 4000x3000 picture in a 1000x750 view, one eighth gives
        // 500x375, which is too small, and two eighths give 1000x750, so the result is 2.
        const qint64 w = (qint64(full.width()) * eighths + 7) / 8,
                     h = (qint64(full.height()) * eighths + 7) / 8;
        if (w >= shown.width() && h >= shown.height())
            return eighths;
    }
    return 8;
}

BackgroundDecode::BackgroundDecode(std::function<QImage()> decode, std::function<void()> done)
    : decode_(std::move(decode)), done_(std::move(done)) {}

void BackgroundDecode::start() {
    if (started_)
        return;
    started_ = true;
    worker_ = std::thread([this] {
        picture_ = decode_();
        // Clearing the decoder here releases whatever its closure captured as soon as the decode
        // ends, not when the object is destroyed.
        decode_ = nullptr; // its copy of the bytes goes now
        done_();
    });
}

BackgroundDecode::~BackgroundDecode() {
    if (worker_.joinable())
        worker_.join();
}

QImage BackgroundDecode::take() {
    if (!started_) {
        started_ = true;
        picture_ = decode_();
        decode_ = nullptr;
    }
    if (worker_.joinable())
        worker_.join();
    // The join above makes the worker's write to picture_ visible here; the picture is then moved
    // out.
    return std::move(picture_);
}

} // namespace kvc

#include "picture_loading.h"

#include <cmath>

namespace kvc {

int ReductionFor(const QSize& full, const QSize& shown) {
    for (int d : {8, 4, 2}) {
        const int w = (full.width() + d - 1) / d, h = (full.height() + d - 1) / d;
        if (w >= shown.width() && h >= shown.height())
            return d;
    }
    return 1;
}

BackgroundDecode::BackgroundDecode(std::function<QImage()> decode, std::function<void()> done)
    : decode_(std::move(decode)), done_(std::move(done)) {}

void BackgroundDecode::start() {
    if (started_)
        return;
    started_ = true;
    worker_ = std::thread([this] {
        picture_ = decode_();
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
    return std::move(picture_);
}

} // namespace kvc

#include "picture_loading.h"

#include "imaging/image_io.h"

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

BackgroundDecode::BackgroundDecode(QByteArray data, QString extension, std::function<void()> done)
    : data_(std::move(data)), extension_(std::move(extension)), done_(std::move(done)) {}

void BackgroundDecode::start() {
    if (started_)
        return;
    started_ = true;
    worker_ = std::thread([this] {
        picture_ = imaging::ReadImage(data_, extension_);
        data_ = QByteArray();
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
        picture_ = imaging::ReadImage(data_, extension_);
        data_ = QByteArray();
    }
    if (worker_.joinable())
        worker_.join();
    return std::move(picture_);
}

} // namespace kvc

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

BackgroundDecode::BackgroundDecode(QByteArray data, QString extension, std::function<void()> done) {
    worker_ = std::thread(
        [this, data = std::move(data), extension = std::move(extension), done = std::move(done)] {
            picture_ = imaging::ReadImage(data, extension);
            done();
        });
}

BackgroundDecode::~BackgroundDecode() {
    if (worker_.joinable())
        worker_.join();
}

QImage BackgroundDecode::take() {
    if (worker_.joinable())
        worker_.join();
    return std::move(picture_);
}

} // namespace kvc

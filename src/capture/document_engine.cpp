#include "document_engine.h"

#include <QPainter>

#include <cmath>

namespace kvc {
namespace {

using platform::ElementScroll;

struct DocumentFailed {};

template <typename T> T Need(std::optional<T> value) {
    if (!value)
        throw DocumentFailed{};
    return *value;
}

void Need(bool ok) {
    if (!ok)
        throw DocumentFailed{};
}

class DocumentRun {
public:
    DocumentRun(platform::WebDocument& doc, const DocumentCaptureEnv& env,
                const ScrollLimits& limits)
        : doc_(doc), env_(env), limits_(limits) {}

    ScrollCapture run();

private:
    ElementScroll element() {
        return element_ == ScrollingElement::Body ? Need(doc_.body()) : Need(doc_.root());
    }
    // The page position in physical pixels.
    int physical(int documentPixels) const { return int(std::lround(documentPixels * ratio_)); }
    void grabFrame(int left, int top);

    platform::WebDocument& doc_;
    const DocumentCaptureEnv& env_;
    ScrollLimits limits_;
    ScrollingElement element_ = ScrollingElement::Root;
    double ratio_ = 1;
    QRect frame_;
    QImage page_;
    QImage lastFrame_;
    int columnBottom_ = 0; // rows of the current column captured from its top
};

void DocumentRun::grabFrame(int left, int top) {
    // The browser has drawn the new position; the screen may show it a moment later.
    lastFrame_ = SettledGrab(*env_.grabber, frame_, lastFrame_, env_.clock, env_.timing);
    if (lastFrame_.isNull())
        return; // a copy that fails is skipped
    // Only rows not captured yet: the top of the view may be shaded or covered by the
    // browser's own bars, and those rows are already in the picture from the frame before.
    const int y = physical(top);
    const int skip = std::clamp(columnBottom_ - y, 0, lastFrame_.height());
    QPainter p(&page_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(physical(left), y + skip), lastFrame_,
                QRect(0, skip, lastFrame_.width(), lastFrame_.height() - skip));
    columnBottom_ = std::max(columnBottom_, y + lastFrame_.height());
}

ScrollCapture DocumentRun::run() {
    ScrollCapture out;
    const ElementScroll body = Need(doc_.body()), root = Need(doc_.root());
    element_ = ChooseScrollingElement(body, root);
    const ElementScroll metrics = element_ == ScrollingElement::Body ? body : root;
    ratio_ = doc_.pixelRatio();
    frame_ = Need(doc_.viewport());
    if (frame_.isEmpty() || ratio_ <= 0)
        throw DocumentFailed{};

    // The page picture, cut at the limits: what lies beyond is left out and said so.
    int width = std::max(physical(metrics.scrollWidth), 1);
    int height = std::max(physical(metrics.scrollHeight), 1);
    if (width > limits_.maxHeight) {
        width = limits_.maxHeight;
        out.capped = true;
    }
    const int tallest =
        int(std::min<qint64>(limits_.maxHeight, limits_.maxBytes / (qint64(width) * 4)));
    if (height > tallest) {
        height = tallest;
        out.capped = true;
    }
    page_ = QImage(width, height, QImage::Format_RGB32);
    page_.fill(Qt::white);

    const int stepX = int(std::lround(frame_.width() / ratio_ * 0.85));
    const int stepY = int(std::lround(frame_.height() / ratio_ * 0.85));
    Need(doc_.scrollTo(0, 0));

    bool columnDone = false, pageDone = false;
    int capturedBottom = 0;
    for (;;) {
        if (env_.cancelled()) {
            out.cancelled = true;
            break;
        }
        const ElementScroll at = element();
        grabFrame(at.scrollLeft, at.scrollTop);
        capturedBottom = physical(at.scrollTop) + frame_.height();
        if (capturedBottom >= height)
            columnDone = true; // the picture holds no more rows
        if (!columnDone) {
            Need(doc_.scrollBy(0, stepY));
            columnDone = element().scrollTop == at.scrollTop;
            if (!columnDone)
                continue;
        }
        if (env_.cancelled()) {
            out.cancelled = true;
            break;
        }
        const int left = element().scrollLeft;
        Need(doc_.scrollBy(stepX, 0));
        pageDone = element().scrollLeft == left || physical(left) + frame_.width() >= width;
        if (pageDone)
            break;
        Need(doc_.scrollBy(0, -100000));
        columnDone = false;
        columnBottom_ = 0;
    }
    if (out.cancelled && capturedBottom > 0 && page_.height() > capturedBottom)
        page_ = page_.copy(0, 0, page_.width(), capturedBottom);
    out.picture = page_;
    return out;
}

} // namespace

bool IsWebDocument(platform::WebDocument* document) {
    return document && document->body() && document->root();
}

ScrollingElement ChooseScrollingElement(const ElementScroll& body, const ElementScroll& root) {
    return body.scrollHeight > root.scrollHeight ? ScrollingElement::Body : ScrollingElement::Root;
}

std::optional<ScrollCapture> CaptureDocument(platform::WebDocument& document,
                                             const DocumentCaptureEnv& env,
                                             const ScrollLimits& limits) {
    try {
        return DocumentRun(document, env, limits).run();
    } catch (const DocumentFailed&) {
        return std::nullopt;
    }
}

} // namespace kvc

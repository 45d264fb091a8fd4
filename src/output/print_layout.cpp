/*
 * Computes where and how large a picture prints on a page, and how it is cut into pages.
 * PrintedRectInches works in inches from the page's pixel size and resolution, the margins and the
 * size mode, and PrintedRectDevice turns that into printer pixels. DivisionPageSize gives how many
 * picture pixels one page holds. PageCount and PageSlice use that size to count and cut slices
 * along one direction. ApplyGamma adjusts the colour levels through a 256-entry table.
 */
#include "print_layout.h"

#include <algorithm>
#include <cmath>

namespace kvc {
namespace {

// A picture without a usable resolution takes the printer's.
int UsableDpi(int pictureDpi, int printerDpi) {
    // Resolutions of 1 or below count as missing.
    return pictureDpi <= 1 ? printerDpi : pictureDpi;
}

double Offset(int column, double margin, double available, double printed) {
    // Column 0 keeps to the near margin, column 1 centres the picture in the space left, and
    // column 2 meets the far margin; rows use the same rule.
    return column == 0   ? margin
           : column == 1 ? margin + (available - printed) / 2
                         : margin + available - printed;
}

} // namespace

int RoundHalfEven(double v) {
    // 2.5 gives 2 and 3.5 gives 4, where lround would give 3 and 4.
    return int(std::nearbyint(v)); // the default rounding mode rounds halves to even
}

QSizeF KeepAspectRatio(const QSizeF& specified, const QSize& picture) {
    double W = specified.width(), H = specified.height();
    const double w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return specified;
    // The side with the larger picture-to-box ratio fills the box. For a 4×4 box and an 800×400
    // picture the ratios are 200 and 100, so the height shrinks to 400/200 = 2, giving 4×2.
    if (w / W >= h / H)
        H = h / (w / W);
    else
        W = w / (h / H);
    return {W, H};
}

QRectF PrintedRectInches(const PrinterPage& page, const PictureInfo& picture,
                         const PrintLayout& layout) {
    // Page size in inches; a resolution below 1 is taken as 1, so the division never divides by
    // zero.
    const double pageW = double(page.width) / std::max(1, page.dpiX);
    const double pageH = double(page.height) / std::max(1, page.dpiY);
    // The margins are in inches and are taken off the page on both sides.
    const double availW = pageW - layout.left - layout.right;
    const double availH = pageH - layout.top - layout.bottom;
    const double w = picture.size.width(), h = picture.size.height();
    double printedW = 0, printedH = 0;
    switch (layout.size) {
    case PrintSizeMode::Natural:
        printedW = w / UsableDpi(picture.dpiX, page.dpiX);
        printedH = h / UsableDpi(picture.dpiY, page.dpiY);
        break;
    // The picture first takes its size at the printer's resolution, not its own, and is then
    // scaled by the tighter of the two ratios. For example, 1200×600 pixels at 300 dpi is 4×2
    // inches, and with 8×10 inches available, f = min(2, 5) = 2 gives 8×4. A picture with no area
    // gets f = 0.
    case PrintSizeMode::FitToPage: {
        printedW = w / std::max(1, page.dpiX);
        printedH = h / std::max(1, page.dpiY);
        const double f =
            printedW > 0 && printedH > 0 ? std::min(availW / printedW, availH / printedH) : 0;
        printedW *= f;
        printedH *= f;
        break;
    }
    case PrintSizeMode::StretchToPage:
        printedW = availW;
        printedH = availH;
        break;
    case PrintSizeMode::Specified:
        printedW = layout.width;
        printedH = layout.height;
        break;
    }
    // Positions 1..9 read the 3×3 grid row by row: 5 gives column 1, row 1, the centre; 7 gives
    // column 0, row 2, bottom left. Out-of-range values are clamped first.
    const int p = std::clamp(layout.position, 1, 9) - 1;
    return QRectF(Offset(p % 3, layout.left, availW, printedW),
                  Offset(p / 3, layout.top, availH, printedH), printedW, printedH);
}

QRect PrintedRectDevice(const PrinterPage& page, const PictureInfo& picture,
                        const PrintLayout& layout) {
    const QRectF r = PrintedRectInches(page, picture, layout);
    // This uses lround, which rounds halves away from zero, unlike the half-to-even rounding of
    // the margins in DivisionPageSize.
    return QRect(int(std::lround(r.x() * page.dpiX)), int(std::lround(r.y() * page.dpiY)),
                 int(std::lround(r.width() * page.dpiX)), int(std::lround(r.height() * page.dpiY)));
}

QSize DivisionPageSize(const PrinterPage& page, const PictureInfo& picture,
                       const PrintLayout& layout) {
    // The printable size in device pixels after rounding each margin, never less than a tenth of
    // the page by integer division.
    double pw = std::max(page.width / 10, page.width - RoundHalfEven(layout.left * page.dpiX) -
                                              RoundHalfEven(layout.right * page.dpiX));
    double ph = std::max(page.height / 10, page.height - RoundHalfEven(layout.top * page.dpiY) -
                                               RoundHalfEven(layout.bottom * page.dpiY));
    const double w = picture.size.width(), h = picture.size.height();
    int pageW = 1, pageH = 1;
    if (layout.size == PrintSizeMode::Natural) {
        // In natural size a page holds as many picture pixels as its printable inches take at the
        // picture's resolution: 2400 printer pixels at 300 dpi are 8 inches, which hold 768 pixels
        // at 96 dpi.
        pageW = RoundHalfEven(double(UsableDpi(picture.dpiX, page.dpiX)) * pw / page.dpiX);
        pageH = RoundHalfEven(double(UsableDpi(picture.dpiY, page.dpiY)) * ph / page.dpiY);
    } else {
        if (layout.size == PrintSizeMode::Specified) {
            const int sw = int(std::lround(layout.width * page.dpiX));
            const int sh = int(std::lround(layout.height * page.dpiY));
            // A specified size under 10 device pixels is ignored, and the printable area is kept.
            if (sw >= 10)
                pw = sw;
            if (sh >= 10)
                ph = sh;
        }
        // The slice keeps the page's shape. With a 2400×3000 page and a 1200×600 picture, a slice
        // as tall as the picture is 600/3000×2400 = 480 wide, and a slice as wide as the picture
        // is 3000×1200/2400 = 1500 tall.
        pageW = pw > 0 && ph > 0 ? RoundHalfEven(h / ph * pw) : 1;
        pageH = pw > 0 ? RoundHalfEven(ph * w / pw) : 1;
    }
    return {std::max(1, pageW), std::max(1, pageH)};
}

int PageCount(PageDivision division, const QSize& picture, const QSize& pageSize) {
    if (division == PageDivision::Vertical)
        return std::max(1, (picture.height() + pageSize.height() - 1) /
                               std::max(1, pageSize.height()));
    if (division == PageDivision::Horizontal)
        return std::max(1,
                        (picture.width() + pageSize.width() - 1) / std::max(1, pageSize.width()));
    return 1;
}

QRect PageSlice(PageDivision division, int k, const QSize& picture, const QSize& pageSize) {
    if (k < 1 || k > PageCount(division, picture, pageSize))
        k = 1;
    if (division == PageDivision::Vertical) {
        const int top = pageSize.height() * (k - 1);
        // The last slice is cut at the picture's edge: page 3 of 2500 rows at 1000 per page starts
        // at row 2000 and is 500 rows tall.
        return QRect(0, top, picture.width(),
                     std::min(pageSize.height() * k, picture.height()) - top);
    }
    if (division == PageDivision::Horizontal) {
        const int left = pageSize.width() * (k - 1);
        return QRect(left, 0, std::min(pageSize.width() * k, picture.width()) - left,
                     picture.height());
    }
    return QRect(QPoint(0, 0), picture);
}

QImage ApplyGamma(const QImage& picture, double gamma) {
    // A gamma of zero or below, or one within 1e-9 of 1, returns the picture unchanged.
    if (gamma <= 0 || std::abs(gamma - 1) < 1e-9)
        return picture;
    uchar table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uchar(std::clamp(std::lround(255 * std::pow(i / 255.0, 1 / gamma)), 0L, 255L));
    // In 32-bit RGB each pixel is read and rewritten as one QRgb, and qRgb makes every result
    // pixel opaque.
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = qRgb(table[qRed(line[x])], table[qGreen(line[x])], table[qBlue(line[x])]);
    }
    return out;
}

} // namespace kvc

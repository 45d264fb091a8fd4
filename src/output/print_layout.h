#pragma once
// Where a picture goes on a printed page: margins, one of nine positions, four size modes, the
// aspect ratio of a specified size, and the division of a long picture into pages. Pure
// functions in inches and pixels; the print dialog draws what they return, on the printer and
// in its preview.

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace kvc {

enum class PrintSizeMode { Natural = 0, FitToPage = 1, StretchToPage = 2, Specified = 3 };
enum class PageDivision { None = 0, Vertical = 1, Horizontal = 2 };

// The printable area of the page in device pixels and the printer's resolution.
struct PrinterPage {
    int width = 0;
    int height = 0;
    int dpiX = 300;
    int dpiY = 300;
};

// The picture's size in pixels and its resolution (0 or 1 when it has none).
struct PictureInfo {
    QSize size;
    int dpiX = 96;
    int dpiY = 96;
};

struct PrintLayout {
    double left = 1, top = 1, right = 1, bottom = 1; // margins, inches
    int position = 5;                                // 1..9, row by row from the top left
    PrintSizeMode size = PrintSizeMode::FitToPage;
    double width = 6, height = 4; // the specified size, inches
    bool keepAspect = false;
    double gamma = 1;
    PageDivision division = PageDivision::None;
};

// The specified box shrunk to the picture's proportions (it never grows).
QSizeF KeepAspectRatio(const QSizeF& specified, const QSize& picture);

// The picture's place on the page in inches from the corner of the printable area.
QRectF PrintedRectInches(const PrinterPage& page, const PictureInfo& picture,
                         const PrintLayout& layout);
// The same in device pixels.
QRect PrintedRectDevice(const PrinterPage& page, const PictureInfo& picture,
                        const PrintLayout& layout);

// How many picture pixels one page holds when a long picture is divided; never below 1.
QSize DivisionPageSize(const PrinterPage& page, const PictureInfo& picture,
                       const PrintLayout& layout);
int PageCount(PageDivision division, const QSize& picture, const QSize& pageSize);
// The part of the picture on page `k` (1-based; an invalid k counts as 1).
QRect PageSlice(PageDivision division, int k, const QSize& picture, const QSize& pageSize);

// The picture with a gamma correction: each channel c becomes 255 (c / 255)^(1 / gamma).
QImage ApplyGamma(const QImage& picture, double gamma);

// Rounds halves to even, as the page division does.
int RoundHalfEven(double v);

} // namespace kvc

// The page layout of printing: positions, size modes, the aspect ratio of a specified size, the
// division of long pictures into pages, gamma.
#include "output/print_layout.h"

#include <gtest/gtest.h>

using namespace kvc;

namespace {

// A letter page (8.5 x 11 inches) at 600 dots per inch.
const PrinterPage kLetter{5100, 6600, 600, 600};

} // namespace

TEST(PrintLayout, PositionsAndSizeModes) {
    struct Case {
        const char* name;
        PictureInfo picture;
        PrintLayout layout;
        QRectF inches;
    } cases[] = {
        {"natural size, centred", {{960, 480}, 96, 96}, {}, {}},
        {"natural size, top left", {{960, 480}, 96, 96}, {}, {1, 1, 10, 5}},
        {"natural size, bottom right", {{960, 480}, 96, 96}, {}, {}},
        {"natural size without a resolution takes the printer's", {{1200, 600}, 0, 1}, {}, {}},
        {"fit to page enlarges a small picture", {{65, 90}, 96, 96}, {}, {}},
        {"stretch to page", {{10, 10}, 96, 96}, {}, {1, 1, 6.5, 9}},
        {"specified size, middle right", {{10, 10}, 96, 96}, {}, {}},
    };
    cases[0].layout.size = PrintSizeMode::Natural;
    cases[0].inches = QRectF(1 + (6.5 - 10) / 2, 1 + (9 - 5) / 2.0, 10, 5);
    cases[1].layout.size = PrintSizeMode::Natural;
    cases[1].layout.position = 1;
    cases[2].layout.size = PrintSizeMode::Natural;
    cases[2].layout.position = 9;
    cases[2].inches = QRectF(1 + 6.5 - 10, 1 + 9 - 5, 10, 5);
    cases[3].layout.size = PrintSizeMode::Natural;
    cases[3].layout.position = 1;
    cases[3].inches = QRectF(1, 1, 2, 1);
    // 65 x 90 pixels at 600 dpi fitted into 6.5 x 9 inches: the height decides (factor 60).
    cases[4].inches = QRectF(1 + (6.5 - 6.5) / 2, 1, 6.5, 9);
    cases[5].layout.size = PrintSizeMode::StretchToPage;
    cases[5].layout.position = 2;
    cases[6].layout.size = PrintSizeMode::Specified;
    cases[6].layout.position = 6;
    cases[6].inches = QRectF(1 + 6.5 - 6, 1 + (9 - 4) / 2.0, 6, 4);
    for (const Case& c : cases) {
        const QRectF r = PrintedRectInches(kLetter, c.picture, c.layout);
        EXPECT_NEAR(r.x(), c.inches.x(), 1e-9) << c.name;
        EXPECT_NEAR(r.y(), c.inches.y(), 1e-9) << c.name;
        EXPECT_NEAR(r.width(), c.inches.width(), 1e-9) << c.name;
        EXPECT_NEAR(r.height(), c.inches.height(), 1e-9) << c.name;
    }
    EXPECT_EQ(PrintedRectDevice(kLetter, cases[6].picture, cases[6].layout),
              QRect(900, 2100, 3600, 2400));
}

TEST(PrintLayout, AspectRatioShrinksTheSpecifiedBox) {
    EXPECT_EQ(KeepAspectRatio({6, 4}, {500, 500}), QSizeF(4, 4)) << "a square picture";
    EXPECT_EQ(KeepAspectRatio({6, 4}, {1200, 400}), QSizeF(6, 2));
    EXPECT_EQ(KeepAspectRatio({6, 4}, {300, 200}), QSizeF(6, 4)) << "the same proportions";
}

TEST(PrintLayout, LongPicturesAreDividedIntoPages) {
    PrintLayout natural;
    natural.size = PrintSizeMode::Natural;
    natural.division = PageDivision::Vertical;
    const PictureInfo tall{{1000, 5000}, 96, 96};
    const QSize page = DivisionPageSize(kLetter, tall, natural);
    EXPECT_EQ(page, QSize(624, 864));
    EXPECT_EQ(PageCount(PageDivision::Vertical, tall.size, page), 6);
    EXPECT_EQ(PageSlice(PageDivision::Vertical, 1, tall.size, page), QRect(0, 0, 1000, 864));
    EXPECT_EQ(PageSlice(PageDivision::Vertical, 6, tall.size, page), QRect(0, 4320, 1000, 680));
    EXPECT_EQ(PageSlice(PageDivision::Vertical, 9, tall.size, page), QRect(0, 0, 1000, 864))
        << "an invalid page counts as the first";
    EXPECT_EQ(PageSlice(PageDivision::Horizontal, 2, {1500, 300}, page), QRect(624, 0, 624, 300));
    EXPECT_EQ(PageCount(PageDivision::None, tall.size, page), 1);

    // Fit to page: a page holds as many rows as keep the full width on the paper.
    PrintLayout fit;
    fit.division = PageDivision::Vertical;
    EXPECT_EQ(DivisionPageSize(kLetter, tall, fit).height(), RoundHalfEven(5400.0 * 1000 / 3900));

    // A pasted picture has no resolution (0) or 1 dot per inch: the printer's resolution is
    // used, so there is no division by zero and no flood of pages.
    for (int dpi : {0, 1}) {
        const PictureInfo pasted{{1000, 5000}, dpi, dpi};
        const QSize p = DivisionPageSize(kLetter, pasted, natural);
        EXPECT_EQ(p, QSize(3900, 5400)) << dpi;
        EXPECT_EQ(PageCount(PageDivision::Vertical, pasted.size, p), 1) << dpi;
    }
    // Margins larger than the page still leave pages of at least one pixel.
    PrintLayout huge = natural;
    huge.left = huge.right = huge.top = huge.bottom = 100;
    EXPECT_GE(DivisionPageSize(kLetter, {{10, 10}, 1000, 1000}, huge).height(), 1);
}

TEST(PrintLayout, GammaBrightensAboveOne) {
    QImage grey(1, 1, QImage::Format_RGB32);
    grey.setPixel(0, 0, qRgb(64, 128, 255));
    EXPECT_EQ(ApplyGamma(grey, 1).pixel(0, 0), grey.pixel(0, 0));
    EXPECT_EQ(ApplyGamma(grey, 2).pixel(0, 0), qRgb(128, 181, 255));
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
}

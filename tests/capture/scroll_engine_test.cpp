// The scrolling engine on the simulated desktop: a window whose content moves under the wheel,
// captured through the same target the program uses, with a clock of the test's own.
#include "capture/scroll_engine.h"
#include "capture/scroll_target.h"
#include "platform/sim/sim_desktop.h"
#include "test_pictures.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace kvc;
using kvc::testing_support::Noise;
using platform::sim::SimDesktop;

namespace {

// The window's area as the engine sees it: the picture the header and content make together.
QImage Expected(const SimDesktop::Scrollable& s) {
    QImage image(s.content.width(), s.fixedHeader + s.content.height(), QImage::Format_RGB32);
    QPainter p(&image);
    p.drawImage(0, s.fixedHeader, s.content);
    for (int y = 0; y < s.fixedHeader; ++y)
        p.fillRect(QRect(0, y, image.width(), 1), QColor(200, 100 + (y * 7) % 100, 30 + y % 3));
    return image;
}

struct Fixture {
    SimDesktop desktop;
    std::unique_ptr<platform::Platform> platform = desktop.createPlatform();
    qint64 now = 0;
    int cancelAfter = -1; // polls before the user presses a key; -1 never
    int polls = 0;

    Fixture(QRect rect, QImage content, int header = 0) {
        desktop.resetScreen(Qt::darkGray);
        SimDesktop::Scrollable window;
        window.rect = rect;
        window.content = std::move(content);
        window.fixedHeader = header;
        desktop.scrollable = window;
        desktop.paintScrollable();
        desktop.cursorPos = QPoint(5, 5);
    }
    std::unique_ptr<PlatformScrollTarget> target() {
        platform::WindowInfo window;
        window.id = 42;
        window.rect = desktop.scrollable->rect;
        return std::make_unique<PlatformScrollTarget>(
            *platform, window, window.rect, nullptr,
            [this] { return cancelAfter >= 0 && ++polls > cancelAfter; },
            SettleClock{[this] { return now; }, [this](int ms) { now += ms; }});
    }
    ScrollCapture capture(const ScrollLimits& limits = {}) {
        auto t = target();
        return CaptureScrolling(*t, desktop.scrollable->rect, limits);
    }
};

} // namespace

TEST(ScrollSignatures, SampleLayoutsFollowTheWindowSize) {
    struct Case {
        scroll::VerticalPattern pattern;
        int w, h;
        size_t count;
        QPoint first, last;
    } cases[] = {
        // Wide and tall: 100 columns of 50 samples, 4 pixels apart, from the middle row up.
        {scroll::VerticalPattern::A, 450, 400, 5000, {20, 200}, {20 + 99 * 4, 151}},
        {scroll::VerticalPattern::B, 450, 400, 5000, {20, 375}, {20 + 99 * 4, 375 - 98}},
        {scroll::VerticalPattern::C, 450, 400, 5000, {5, 390}, {5 + 99, 341}},
        // Narrow: one column per pixel from 10 on; low: half the samples in columns of 25.
        {scroll::VerticalPattern::A, 100, 120, 2125, {10, 110}, {10 + 84, 86}},
        // Very low: columns of 15, a quarter of the samples.
        {scroll::VerticalPattern::C, 40, 60, 313, {5, 55}, {5 + 20, 55 - 12}},
    };
    for (const Case& c : cases) {
        const auto samples = scroll::VerticalSamples(c.pattern, c.w, c.h);
        ASSERT_EQ(samples.size(), c.count) << int(c.pattern) << " " << c.w << "x" << c.h;
        EXPECT_EQ(samples.front(), c.first);
        EXPECT_EQ(samples.back(), c.last);
    }
    // A window too small for a pattern has none.
    EXPECT_TRUE(scroll::VerticalSamples(scroll::VerticalPattern::A, 10, 10).empty());
    EXPECT_EQ(scroll::HorizontalSamples(scroll::HorizontalPattern::One, 400, 300).size(), 4351u);
    EXPECT_EQ(scroll::HorizontalSamples(scroll::HorizontalPattern::Three, 400, 300).back(),
              QPoint(50 + 3750 / 250, 40 + 3750 % 250));
}

TEST(ScrollSignatures, TheShiftIsFoundOnlyInsideItsRange) {
    const QImage content = Noise(300, 800);
    const QImage before = content.copy(0, 0, 300, 400);
    const auto samples = scroll::VerticalSamples(scroll::VerticalPattern::B, 299, 399);
    for (int shift : {1, 48, 150, 198}) {
        const QImage after = content.copy(0, shift, 300, 400);
        EXPECT_EQ(scroll::FindVerticalShift(before, after, samples, 0, 199), shift);
    }
    EXPECT_EQ(scroll::FindVerticalShift(before, before, samples, 0, 199), -1) << "no movement";
    EXPECT_EQ(scroll::FindVerticalShift(before, content.copy(0, 199, 300, 400), samples, 0, 199),
              -1)
        << "half the window or more is not a measured distance";
    const auto across = scroll::HorizontalSamples(scroll::HorizontalPattern::Two, 299, 399);
    const QImage wide = Noise(900, 400);
    EXPECT_EQ(scroll::FindHorizontalShift(wide.copy(0, 0, 300, 400), wide.copy(37, 0, 300, 400),
                                          across, 149),
              37);
}

TEST(ScrollingEngine, TheWholeContentComesOutExact) {
    struct Case {
        const char* name;
        QRect window;
        QSize content;
        int header;
    } cases[] = {
        {"tall", {100, 50, 300, 400}, {300, 2000}, 0},
        {"a header that does not scroll", {100, 50, 300, 400}, {300, 1500}, 30},
        {"lower than 150 pixels", {40, 40, 260, 120}, {260, 700}, 0},
        {"wider than the window: columns", {100, 50, 300, 400}, {700, 1300}, 0},
        {"fits in the window", {100, 50, 300, 400}, {300, 400}, 0},
    };
    for (const Case& c : cases) {
        Fixture f(c.window, Noise(c.content.width(), c.content.height()), c.header);
        const QImage expected = Expected(*f.desktop.scrollable);
        const ScrollCapture result = f.capture();
        EXPECT_FALSE(result.cancelled) << c.name;
        EXPECT_FALSE(result.capped) << c.name;
        ASSERT_EQ(result.picture.size(), expected.size()) << c.name;
        EXPECT_TRUE(result.picture == expected) << c.name;
    }
}

TEST(ScrollingEngine, UnevenStepsLeaveNoRowOut) {
    Fixture f({100, 50, 300, 400}, Noise(300, 2500));
    f.desktop.scrollable->unevenSteps = {30, 90, 45, 120, 60};
    const ScrollCapture result = f.capture();
    EXPECT_TRUE(result.picture == f.desktop.scrollable->content);
}

// A window that ignores line messages: the engine turns to the wheel after three steps that
// moved nothing, and only then.
class LineDeafTarget : public ScrollTarget {
public:
    explicit LineDeafTarget(ScrollTarget& inner) : inner_(inner) {}
    int lineDowns = 0, wheelsBeforeFourthLine = 0;
    QImage grab(const QRect& r) override { return inner_.grab(r); }
    bool hasVerticalBar() const override { return false; }
    bool hasHorizontalBar() const override { return false; }
    int barThickness() const override { return 0; }
    bool mayScrollHorizontally() const override { return false; }
    int verticalPosition() override { return -1; }
    int horizontalPosition() override { return -1; }
    void scrollToStart(bool left) override { inner_.scrollToStart(left); }
    void lineDown() override { ++lineDowns; }
    void wheelDown(const QRect& inner) override {
        EXPECT_EQ(lineDowns, 3);
        inner_.wheelDown(inner);
    }
    void lineRight() override {}
    void settle() override { inner_.settle(); }
    bool cancelled() override { return inner_.cancelled(); }

private:
    ScrollTarget& inner_;
};

TEST(ScrollingEngine, AWindowDeafToLinesIsScrolledByTheWheel) {
    Fixture f({100, 50, 300, 400}, Noise(300, 1200));
    auto target = f.target();
    LineDeafTarget deaf(*target);
    const ScrollCapture result = CaptureScrolling(deaf, f.desktop.scrollable->rect);
    EXPECT_EQ(deaf.lineDowns, 3);
    EXPECT_TRUE(result.picture == f.desktop.scrollable->content);
}

TEST(ScrollingEngine, AKeyStopsItWithThePartReached) {
    Fixture f({100, 50, 300, 400}, Noise(300, 3000));
    f.cancelAfter = 8;
    const ScrollCapture result = f.capture();
    EXPECT_TRUE(result.cancelled);
    const int height = result.picture.height();
    EXPECT_GT(height, 400);
    EXPECT_LT(height, 3000);
    // Everything above the strip in progress is the content's own.
    EXPECT_TRUE(result.picture.copy(0, 0, 300, height - 400) ==
                f.desktop.scrollable->content.copy(0, 0, 300, height - 400));
}

TEST(ScrollingEngine, LimitsEndTheColumnWithWhatFits) {
    {
        Fixture f({100, 50, 300, 400}, Noise(300, 5000));
        ScrollLimits limits;
        limits.maxHeight = 1000;
        const ScrollCapture result = f.capture(limits);
        EXPECT_TRUE(result.capped);
        EXPECT_LE(result.picture.height(), 1000);
        EXPECT_GT(result.picture.height(), 1000 - 48);
        EXPECT_TRUE(result.picture ==
                    f.desktop.scrollable->content.copy(0, 0, 300, result.picture.height()));
    }
    {
        Fixture f({100, 50, 300, 400}, Noise(300, 5000));
        ScrollLimits limits;
        limits.maxSteps = 5; // distances the first column can record
        const ScrollCapture result = f.capture(limits);
        EXPECT_EQ(result.picture.height(), 400 + 5 * 48);
        EXPECT_TRUE(result.picture ==
                    f.desktop.scrollable->content.copy(0, 0, 300, result.picture.height()));
    }
}

// The browser-document engine against a document of the simulated desktop: the page scrolls by
// the document's own calls and every grab is placed at the page's scroll offsets.
#include "capture/document_engine.h"
#include "platform/sim/sim_desktop.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

using namespace kvc;
using platform::ElementScroll;
using platform::sim::SimDesktop;

namespace {

// A page shown in the simulated desktop's scrollable window; its body and root element report
// the heights the test gives them, and the page scrolls by the larger one.
class FakeDocument : public platform::WebDocument {
public:
    explicit FakeDocument(SimDesktop& d) : d_(d) {}
    // -1 makes the element report the content's full height; any other value is reported as the
    // element's height instead.
    int bodyHeight = -1; // -1: as tall as the page
    int rootHeight = -1;
    // When set, every scrollTo call returns false without moving the page.
    bool refuseScrollTo = false;
    // Lets the first failAfterCalls calls to body, root, scrollTo and scrollBy succeed and fails
    // every later one; -1 never fails, and viewport and pixelRatio are never counted.
    int failAfterCalls = -1;

    std::optional<ElementScroll> body() override { return metrics(bodyHeight); }
    std::optional<ElementScroll> root() override { return metrics(rootHeight); }
    bool scrollTo(int x, int y) override {
        if (refuseScrollTo || failing())
            return false;
        return move(QPoint(x, y));
    }
    bool scrollBy(int dx, int dy) override {
        // failing() is evaluated first, so a failed call still counts and never moves the page.
        return !failing() && move(page().offset + QPoint(dx, dy));
    }
    std::optional<QRect> viewport() override { return page().rect; }
    double pixelRatio() override { return 1; }

private:
    SimDesktop::Scrollable& page() { return *d_.scrollable; }
    // calls_ is only counted once failAfterCalls is set; with 6, calls 0..5 pass and the seventh
    // call onwards fails.
    bool failing() { return failAfterCalls >= 0 && calls_++ >= failAfterCalls; }
    std::optional<ElementScroll> metrics(int height) {
        if (failing())
            return std::nullopt;
        const QSize s = page().content.size();
        return ElementScroll{s.width(), height < 0 ? s.height() : height, page().offset.x(),
                             page().offset.y()};
    }
    // Clamps the offset so the view never runs past the content; std::max(0, ...) keeps the range
    // valid when the content is no larger than the view, as with the 320 x 240 page, whose only
    // offset is (0, 0).
    bool move(QPoint to) {
        const QSize view = page().rect.size(), s = page().content.size();
        page().offset = QPoint(std::clamp(to.x(), 0, std::max(0, s.width() - view.width())),
                               std::clamp(to.y(), 0, std::max(0, s.height() - view.height())));
        // The simulated window is repainted so that the next grab shows the page at its new
        // offset.
        d_.paintScrollable();
        return true;
    }
    SimDesktop& d_;
    int calls_ = 0;
};

struct Fixture {
    SimDesktop desktop;
    std::unique_ptr<platform::Platform> platform = desktop.createPlatform();
    FakeDocument document{desktop};
    qint64 now = 0;
    int cancelAfter = -1;
    int polls = 0;

    Fixture(QSize content, QRect view = QRect(50, 40, 320, 240)) {
        SimDesktop::Scrollable page;
        page.rect = view;
        page.content = testing_support::Noise(content.width(), content.height());
        // The page starts scrolled to (30, 70), so the engine must scroll back to the start itself
        // to get the whole page.
        page.offset = QPoint(30, 70); // the page is not at its start when the capture begins
        desktop.scrollable = page;
        desktop.paintScrollable();
    }
    std::optional<ScrollCapture> capture(const ScrollLimits& limits = {}) {
        DocumentCaptureEnv env;
        env.grabber = platform->grabber.get();
        // Time is virtual: waiting only adds the milliseconds to now, so a capture's pauses cost
        // no real time.
        env.clock = {[this] { return now; }, [this](int ms) { now += ms; }};
        // The cancel check answers true from poll number cancelAfter + 1 on; -1 never cancels.
        env.cancelled = [this] { return cancelAfter >= 0 && ++polls > cancelAfter; };
        return CaptureDocument(document, env, limits);
    }
    const QImage& content() const { return desktop.scrollable->content; }
};

} // namespace

TEST(DocumentEngine, ThePageComesOutWholeFromItsScrollOffsets) {
    // Sizes taller than the view, wider and taller, exactly the view, and odd sizes that do not
    // divide into whole views.
    const QSize cases[] = {{320, 1500}, {900, 1000}, {320, 240}, {333, 517}};
    for (const QSize& size : cases) {
        Fixture f(size);
        const auto result = f.capture();
        ASSERT_TRUE(result) << size.width() << "x" << size.height();
        EXPECT_FALSE(result->cancelled);
        EXPECT_TRUE(result->picture == f.content()) << size.width() << "x" << size.height();
    }
}

TEST(DocumentEngine, RowsUnderTheBrowsersBarShadowAreTakenOnlyWhereTheyAreAtTheTop) {
    Fixture f({320, 1500});
    f.desktop.scrollable->shadedRows = 7;
    const auto result = f.capture();
    ASSERT_TRUE(result);
    // The comparison leaves out the page's top 7 rows, the only rows still under the shade when
    // the page is at its start.
    EXPECT_TRUE(result->picture.copy(0, 7, 320, 1493) == f.content().copy(0, 7, 320, 1493));
}

TEST(DocumentEngine, TheTallerOfBodyAndRootDecides) {
    // Body is chosen only when it is strictly taller; equal heights go to Root.
    EXPECT_EQ(ChooseScrollingElement({0, 900, 0, 0}, {0, 800, 0, 0}), ScrollingElement::Body);
    EXPECT_EQ(ChooseScrollingElement({0, 800, 0, 0}, {0, 800, 0, 0}), ScrollingElement::Root);
    Fixture f({320, 1200});
    // The root element reports only the window's 240 rows while the body reports 1200, so the body
    // decides the picture's height.
    f.document.rootHeight = 240; // the root element only as tall as the window
    const auto result = f.capture();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->picture.height(), 1200) << "the body's height";
}

TEST(DocumentEngine, FailuresLeaveItToTheGenericEngine) {
    Fixture refused({320, 1200});
    refused.document.refuseScrollTo = true;
    EXPECT_FALSE(refused.capture());
    Fixture broken({320, 1200});
    // Six calls succeed and then the document stops answering; the engine gives no result rather
    // than a partial one.
    broken.document.failAfterCalls = 6; // the browser goes away in the middle
    EXPECT_FALSE(broken.capture());
    EXPECT_FALSE(IsWebDocument(nullptr));
}

TEST(DocumentEngine, AKeyKeepsTheRowsCapturedAndAHugePageIsCut) {
    Fixture f({320, 3000});
    // The fourth poll cancels, and the picture ends with the rows taken until then, still a prefix
    // of the page.
    f.cancelAfter = 3;
    auto result = f.capture();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->cancelled);
    const int height = result->picture.height();
    EXPECT_GT(height, 240);
    EXPECT_LT(height, 3000);
    EXPECT_TRUE(result->picture == f.content().copy(0, 0, 320, height));

    Fixture huge({320, 5000});
    ScrollLimits limits;
    // A 5000-row page with a 2000-row limit comes out as the first 2000 rows, marked capped.
    limits.maxHeight = 2000;
    result = huge.capture(limits);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->capped);
    EXPECT_TRUE(result->picture == huge.content().copy(0, 0, 320, 2000));
}

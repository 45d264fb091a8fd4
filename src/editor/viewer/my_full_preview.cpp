/*
 * Builds a borderless comparison window over one monitor: a top bar with the two file sizes, zoom
 * tools, tips and a close button, then two side-by-side views with the source picture on the left
 * and the encoded one on the right. A third view of the encoded picture is stacked over the left
 * view and shown only while the overlay button is held. Every zoom control and key acts on the
 * left view, and each view's viewChanged makes the other show the same, with sync_ stopping the
 * echo. showEvent applies the handed-over zoom and centre once; the event filter on each view and
 * its viewport closes on double or middle click, swallows presses for a moment and routes the
 * window's keys.
 */
#include "my_full_preview.h"

#include "base/custom_cursors.h"
#include "editor/image_view.h"
#include "editor/viewer_info.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace kvc {
namespace {

// Height of the top bar, which holds the two caption lines at y 2 and 19; kLabelRow is the row of
// view captions below it.
constexpr int kTopPanel = 37;
constexpr int kLabelRow = 18;

} // namespace

// Never below actual size: 50 gives 100, 250 stays 250.
double ComparisonZoom(double previewZoom) {
    return std::max(previewZoom, 100.0);
}

// Used as the overlay button's tooltip; showOverlay clears it while the overlay is up and the next
// mouse move over a view puts it back.
QString TMyFullPreview::OverlayHint() {
    return tr("按住此按鈕可在\n左邊的視窗中預\n覽結果。") + QStringLiteral("\n\n") +
           tr("直接對照原圖，\n可看出儲存參數\n造成的畫質損失。");
}

TMyFullPreview::TMyFullPreview(const ComparisonInput& input, const QRect& monitor, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint), input_(input) {
    setWindowTitle(tr("大預覽視窗"));
    setGeometry(monitor);
    TopPanel = new QWidget(this);
    auto caption = [this](const QString& text) {
        auto* label = new QLabel(text, TopPanel);
        label->adjustSize();
        return label;
    };
    // Captions are sized to their text so layOut can place the size texts past the wider of the
    // two.
    oldCaption_ = caption(tr("原始檔案大小:"));
    oldCaption_->move(8, 2);
    newCaption_ = caption(tr("新檔案大小:"));
    newCaption_->move(8, 19);
    oldFileSizeText = caption(ComparisonSizeText(input.sourceSize));
    oldFileSizeText->setObjectName(QStringLiteral("oldFileSizeText"));
    NewFileSizeText = caption(ComparisonSizeText(input.newSize));
    NewFileSizeText->setObjectName(QStringLiteral("NewFileSizeText"));
    // Buttons take no focus, so keys keep reaching the views and this dialog.
    auto tool = [this](const QString& glyph, const QString& hint, const char* name) {
        auto* b = new QToolButton(TopPanel);
        b->setObjectName(QLatin1String(name));
        b->setText(glyph);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        b->resize(32, 31);
        return b;
    };
    BntOriginalSize = tool(QStringLiteral("1:1"), tr("實際大小"), "BntOriginalSize");
    BestFit = tool(QStringLiteral("\u25a3"), tr("適合視窗"), "BestFit");
    BntZoomIn = tool(QStringLiteral("+"), tr("拉近"), "BntZoomIn");
    BntZoomOut = tool(QStringLiteral("\u2212"), tr("拉遠"), "BntZoomOut");
    BntOverPreview = tool(QStringLiteral("\u25d0"), OverlayHint(), "BntOverPreview");
    Tip1 = caption(tr("提示: - 捲動滑鼠滾輪進行縮放"));
    Tip2 = caption(tr("- 按1為100%，按2為200% ..."));
    BntClose = new QPushButton(tr("關閉"), TopPanel);
    BntClose->setObjectName(QStringLiteral("BntClose"));
    BntClose->setFocusPolicy(Qt::NoFocus);

    LabelLeft = new QLabel(tr("套用參數前"), this);
    LabelRight = new QLabel(tr("套用參數後"), this);
    ZoomLabel = new QLabel(this);
    ZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    for (QLabel* l : {LabelLeft, LabelRight, ZoomLabel})
        l->setAlignment(Qt::AlignCenter);
    // ImageEn3 holds the encoded picture too and sits over ImageEn1 as the overlay.
    ImageEn1 = makeView(input.source, "ImageEn1");
    ImageEn2 = makeView(input.encoded, "ImageEn2");
    ImageEn3 = makeView(input.encoded, "ImageEn3");
    ImageEn3->hide();

    // The last argument tells follow which view drives; it is stored in sync_ while the other is
    // updated.
    connect(ImageEn1, &TImageView::viewChanged, this, [this] { follow(ImageEn1, ImageEn2, 1); });
    connect(ImageEn2, &TImageView::viewChanged, this, [this] { follow(ImageEn2, ImageEn1, 2); });
    connect(BntOriginalSize, &QToolButton::clicked, this, [this] { ImageEn1->setZoom(100); });
    connect(BestFit, &QToolButton::clicked, this,
            [this] { ImageEn1->setZoom(ImageEn1->BestFitZoom(), false); });
    connect(BntZoomIn, &QToolButton::clicked, this, [this] { ImageEn1->ZoomIn(); });
    connect(BntZoomOut, &QToolButton::clicked, this, [this] { ImageEn1->ZoomOut(); });
    // The overlay is up only between press and release.
    connect(BntOverPreview, &QToolButton::pressed, this, [this] { showOverlay(true); });
    connect(BntOverPreview, &QToolButton::released, this, [this] { showOverlay(false); });
    connect(BntClose, &QPushButton::clicked, this, &QDialog::reject);
    layOut();
}

TImageView* TMyFullPreview::makeView(const QImage& picture, const char* name) {
    auto* view = new TImageView(this);
    view->setObjectName(QLatin1String(name));
    view->setImage(picture);
    view->setBackground(QColor(200, 200, 200));
    view->setSelectMode(SelectMode::Pan);
    view->setFitCursor(MakeCustomCursor(CustomCursor::OpenHand));
    view->wheelZooms = true;
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    view->viewport()->setMouseTracking(true);
    return view;
}

void TMyFullPreview::layOut() {
    const int w = width();
    TopPanel->setGeometry(0, 0, w, kTopPanel);
    const int captionsRight = 8 + std::max(oldCaption_->width(), newCaption_->width());
    oldFileSizeText->move(captionsRight + 6, 2);
    NewFileSizeText->move(captionsRight + 6, 19);
    const QList<QToolButton*> tools{BntOriginalSize, BestFit, BntZoomIn, BntZoomOut,
                                    BntOverPreview};
    // Buttons are 32 wide on a 34 step, centred: at width 1920, 5 × 34 = 170, so x starts at 875
    // and the tips start at 1061.
    int x = (w - int(tools.size()) * 34) / 2;
    for (QToolButton* b : tools) {
        b->move(x, 3);
        x += 34;
    }
    Tip1->move(x + 16, 2);
    Tip2->move(x + 16, 19);
    BntClose->setGeometry(w - 80, 5, 72, 27);

    const int top = kTopPanel, area = height() - kTopPanel;
    // Two equal halves with the leftover pixels at the right: 1920 gives 959 each.
    const int viewWidth = (w - 2) / 2;
    auto centreOver = [&](QLabel* label, int centre) {
        label->adjustSize();
        label->setGeometry(centre - label->width() / 2, top, label->width(), kLabelRow);
    };
    centreOver(LabelLeft, viewWidth / 2);
    centreOver(ZoomLabel, w / 2);
    centreOver(LabelRight, viewWidth + viewWidth / 2);
    ImageEn1->setGeometry(0, top + kLabelRow, viewWidth, area - kLabelRow);
    ImageEn2->setGeometry(viewWidth, top + kLabelRow, viewWidth, area - kLabelRow);
    // The overlay copies the left view's final geometry, so this must follow ImageEn1's
    // setGeometry.
    ImageEn3->setGeometry(ImageEn1->geometry());
}

void TMyFullPreview::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layOut();
}

void TMyFullPreview::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only the first show applies the handed-over view; a later show keeps what the user set.
    if (ready_)
        return;
    // Both views at the handed-over zoom with the handed-over point in their middle.
    ImageEn1->ZoomAround(input_.zoom, input_.centre);
    ready_ = true;
    // ready_ was still false while ZoomAround ran, so any viewChanged it sent was ignored; this
    // call brings the right view and zoom label in line.
    follow(ImageEn1, ImageEn2, 1);
    // The click that opened the window must not pan: the views take the mouse a moment later.
    QTimer::singleShot(200, this, [this] { mouseReady_ = true; });
}

void TMyFullPreview::follow(TImageView* driver, TImageView* follower, int driving) {
    // While sync_ is set, a viewChanged raised by updating the follower comes back here and
    // returns, so the two views do not drive each other in a loop.
    if (!ready_ || sync_ != 0)
        return;
    sync_ = driving;
    follower->ShowSameAs(*driver);
    // Rounded to whole percent, e.g. 149.6 shows "150%"; the label is recentred because its width
    // follows the text.
    ZoomLabel->setText(QString::number(std::lround(driver->zoom())) + QLatin1Char('%'));
    ZoomLabel->adjustSize();
    ZoomLabel->move(width() / 2 - ZoomLabel->width() / 2, ZoomLabel->y());
    sync_ = 0;
}

void TMyFullPreview::zoomAroundCentre(double zoom) {
    // Skips setZoom when the left view is already at that zoom.
    if (zoom != ImageEn1->zoom())
        ImageEn1->setZoom(zoom);
}

void TMyFullPreview::showOverlay(bool shown) {
    if (shown) {
        // The overlay takes the right view's state so the encoded picture lands exactly where the
        // source is shown.
        ImageEn3->ShowSameAs(*ImageEn2);
        ImageEn3->show();
        ImageEn3->raise();
        BntOverPreview->setToolTip(QString());
    } else {
        ImageEn3->hide();
    }
}

// A is actual size, B, Space and 0 best fit, plus or equals zoom in, minus zoom out, Escape
// closes.
void TMyFullPreview::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_A:
        ImageEn1->setZoom(100);
        return;
    case Qt::Key_B:
    case Qt::Key_Space:
    case Qt::Key_0:
        ImageEn1->setZoom(ImageEn1->BestFitZoom(), false);
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ImageEn1->ZoomIn();
        return;
    case Qt::Key_Minus:
        ImageEn1->ZoomOut();
        return;
    default:
        break;
    }
    // A nonzero value n from ZoomDigit zooms to n × 100 percent, e.g. 2 gives 200.
    if (const int digit = ZoomDigit(*e)) {
        zoomAroundCentre(100.0 * digit);
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TMyFullPreview::eventFilter(QObject* watched, QEvent* e) {
    const auto isView = [&](const TImageView* v) {
        return watched == v || watched == v->viewport();
    };
    // Objects other than the three views and their viewports go straight to the base filter.
    if (!isView(ImageEn1) && !isView(ImageEn2) && !isView(ImageEn3))
        return QDialog::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonDblClick:
        reject();
        return true;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton) {
            reject();
            return true;
        }
        // Until mouseReady_ is set a press is swallowed so the view starts no pan; afterwards the
        // view gets it.
        return !mouseReady_;
    case QEvent::MouseMove: {
        TImageView* view = isView(ImageEn1) ? ImageEn1 : isView(ImageEn2) ? ImageEn2 : ImageEn3;
        // Focus goes to the view under the pointer only while this window is active, so its keys
        // reach that view.
        if (isActiveWindow())
            view->setFocus();
        BntOverPreview->setToolTip(OverlayHint());
        break;
    }
    case QEvent::KeyPress: {
        // The window's keys come first; what it leaves (scrolling keys) goes to the view.
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = k->key();
        // This list must match the cases handled in keyPressEvent, else such a key would also
        // reach the view; only digits 1 to 9 are taken here.
        if (key == Qt::Key_Escape || key == Qt::Key_A || key == Qt::Key_B || key == Qt::Key_Space ||
            key == Qt::Key_0 || key == Qt::Key_Plus || key == Qt::Key_Equal ||
            key == Qt::Key_Minus || (key >= Qt::Key_1 && key <= Qt::Key_9)) {
            keyPressEvent(k);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace kvc

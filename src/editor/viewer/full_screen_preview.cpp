#include "full_screen_preview.h"
#include "base/log_categories.h"

#include "picture_loading.h"
#include "viewer_lens.h"

#include "base/custom_cursors.h"
#include "base/lens_shape.h"
#include "editor/image_view.h"
#include "editor/viewer_info.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/exif.h"
#include "imaging/image_io.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>

#include <QTimer>
#include <algorithm>

#include <cmath>
#include <utility>

namespace kvc {
namespace {

// A child widget painted by a function of its owner.
class PaintedWidget : public QWidget {
public:
    PaintedWidget(QWidget* parent, std::function<void(QPainter&)> paint)
        : QWidget(parent), paint_(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint_(p);
    }

private:
    std::function<void(QPainter&)> paint_;
};

bool IsInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        return true;
    default:
        return false;
    }
}

// The whole picture's decode starts after the first frame, or after this long at the latest.
constexpr int kLatestWholeDecodeStartMs = 300;

} // namespace

TFullScreenPreview::TFullScreenPreview(TProgramSettings& settings, const QRect& monitor,
                                       QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), settings_(settings) {
    setWindowTitle(tr("全螢幕預覽"));
    setGeometry(monitor);
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(58, 58, 58));
    setPalette(dark);
    ImageEnView1 = new TImageView(this);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    ImageEnView1->setGeometry(QRect(QPoint(0, 0), monitor.size()));
    ImageEnView1->setBackground(QColor(49, 49, 49));
    ImageEnView1->setFrameShape(QFrame::NoFrame);
    ImageEnView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImageEnView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImageEnView1->setSelectMode(SelectMode::Pan);
    ImageEnView1->setSelectionAllowed(false);
    ImageEnView1->setFitCursor(MakeCustomCursor(CustomCursor::Magnifier));
    ImageEnView1->wheelZooms = settings.MouseWheelZoom;
    ImageEnView1->installEventFilter(this);
    ImageEnView1->viewport()->installEventFilter(this);
    ImageEnView1->viewport()->setMouseTracking(true);
    // The whole picture's decode waits for the first frame, which then has the cores; it
    // starts once that frame has gone to the screen.
    connect(ImageEnView1, &TImageView::framePainted, this, [this] {
        if (decode_)
            QTimer::singleShot(0, this, [this] {
                if (decode_)
                    decode_->start();
            });
    });
    // A right click closes the viewer (the view offers it as a context menu).
    connect(ImageEnView1, &TImageView::contextMenuAt, this, &QDialog::reject);
    if (lcViewer().isDebugEnabled()) {
        // For the opening benchmark: the moment the first picture reached the screen.
        connect(ImageEnView1, &TImageView::framePainted, this, [this] {
            if (firstFrameReported_ || ImageEnView1->image().isNull())
                return;
            firstFrameReported_ = true;
            qCDebug(lcViewer, "first frame");
        });
    }
    Lens = new PaintedWidget(ImageEnView1->viewport(), [this](QPainter& p) { paintLens(p); });
    Lens->setObjectName(QStringLiteral("Lens"));
    Lens->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lens->hide();
    buildInfoPanel();
    readLensSettings();
}

TFullScreenPreview::~TFullScreenPreview() {
    // The workers refer to this window: they finish before it goes.
    reducedDecode_.reset();
    decode_.reset();
}

void TFullScreenPreview::buildInfoPanel() {
    InfoPanel = new QGroupBox(tr("檔案訊息"), this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setAutoFillBackground(true);
    InfoPanel->setGeometry(width() - 300, (height() - 500) / 2, 300, 500);
    // The captions take the room their texts need in the fonts at hand, the values the rest.
    const QStringList captions = {tr("檔案名"), tr("位置:"),     tr("類型:"),
                                  tr("大小:"),  tr("日期時間:"), tr("品質:")};
    int captionWidth = 70;
    for (const QString& caption : captions)
        captionWidth =
            std::max(captionWidth, InfoPanel->fontMetrics().horizontalAdvance(caption) + 4);
    auto row = [this, captionWidth](const QString& caption, int y) {
        auto* label = new QLabel(caption, InfoPanel);
        label->setGeometry(8, y, captionWidth, 20);
        auto* value = new QLabel(InfoPanel);
        value->setGeometry(12 + captionWidth, y, 288 - captionWidth - 4, 20);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return value;
    };
    Info_FileName = row(captions[0], 24);
    Info_FolderName = row(captions[1], 48);
    Info_Type = row(captions[2], 72);
    Info_Size = row(captions[3], 96);
    Info_DateTime = row(captions[4], 120);
    Info_Attributes = row(captions[5], 144);
    // Thirteen rows shown whole, without scroll bars: the grid is as high as its rows and its
    // frame, and its second column takes what the first leaves.
    Grid = new QTableWidget(13, 2, InfoPanel);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setColumnWidth(0, 100);
    for (int r = 0; r < 13; ++r)
        Grid->setRowHeight(r, 22);
    Grid->setGeometry(6, 176, 288, 13 * 22 + 2 * Grid->frameWidth());
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InfoPanel->hide();
}

bool TFullScreenPreview::LoadFile(const QString& path, const QByteArray& data, qint64 size,
                                  const QDateTime& time) {
    return BeginLoad(path, data, size, time) && FinishLoad();
}

bool TFullScreenPreview::BeginLoad(const QString& path, const QByteArray& data, qint64 size,
                                   const QDateTime& time) {
    QByteArray bytes = data;
    if (bytes.isEmpty())
        bytes = imaging::ReadPictureFile(path);
    const QString extension = imaging::ExtensionOf(path);
    reducedDecode_.reset();
    decode_.reset();
    loadFailed_ = false;
    // A JPEG larger than the view is shown from a reduced decode that still has at least the
    // pixels the fitted view shows; the whole picture follows from a worker thread.
    const QSize jpegSize = imaging::ReducibleJpegSize(bytes);
    int eighths = 8;
    if (jpegSize.isValid()) {
        const double fit = ImageEnView1->BestFitZoomFor(jpegSize) / 100.0;
        eighths = ReducedEighthsFor(jpegSize, QSize(int(std::ceil(jpegSize.width() * fit)),
                                                    int(std::ceil(jpegSize.height() * fit))));
    }
    QImage picture;
    if (eighths < 8) {
        // The reduced decode runs on workers while the window comes up; the panel is filled
        // meanwhile from the file's header and EXIF.
        pendingBytes_ = bytes;
        pendingExtension_ = extension;
        reducedDecode_ = std::make_unique<BackgroundDecode>(
            [bytes, eighths] { return imaging::DecodeReducedJpeg(bytes, eighths); },
            [this] {
                QMetaObject::invokeMethod(
                    this, [this] { FinishLoad(); }, Qt::QueuedConnection);
            });
        reducedDecode_->start();
        pictureSize_ = jpegSize;
    } else {
        picture = imaging::ReadImage(bytes, extension);
        if (picture.isNull()) {
            loadFailed_ = true;
            return false;
        }
        pictureSize_ = picture.size();
    }
    ImageEnView1->setImage(picture);
    enlarged_ = QImage();
    fillInfoPanel(path, bytes, extension, size, time);
    return true;
}

bool TFullScreenPreview::FinishLoad() {
    if (!reducedDecode_)
        return !loadFailed_;
    QImage picture = reducedDecode_->take();
    reducedDecode_.reset();
    const QByteArray bytes = std::exchange(pendingBytes_, QByteArray());
    const QString extension = std::exchange(pendingExtension_, QString());
    if (picture.isNull()) {
        // A file the reduced decoder refuses may still be one libjpeg reads whole.
        picture = imaging::ReadImage(bytes, extension);
        if (picture.isNull()) {
            loadFailed_ = true;
            if (isVisible())
                reject(); // the caller says why
            return false;
        }
        pictureSize_ = picture.size();
    } else {
        decode_ = std::make_unique<BackgroundDecode>(
            [bytes, extension] { return imaging::ReadImage(bytes, extension); },
            [this] {
                QMetaObject::invokeMethod(
                    this, [this] { adoptFullPicture(); }, Qt::QueuedConnection);
            });
        // A viewer that is never painted (hidden, covered) still gets the whole picture.
        QTimer::singleShot(kLatestWholeDecodeStartMs, this, [this] {
            if (decode_)
                decode_->start();
        });
    }
    ImageEnView1->setImage(picture);
    enlarged_ = QImage();
    BestFit();
    return true;
}

void TFullScreenPreview::fillInfoPanel(const QString& path, const QByteArray& bytes,
                                       const QString& extension, qint64 size,
                                       const QDateTime& time) {
    const QFileInfo info(path);
    Info_FileName->setText(info.fileName());
    Info_FolderName->setText(QDir::toNativeSeparators(info.absolutePath()));
    const imaging::Codec* codec = imaging::CodecForExtension(extension);
    Info_Type->setText(codec ? codec->name : QStringLiteral("N/A"));
    const int bits = FileBitsPerPixel(bytes, ImageEnView1->image());
    Info_Attributes->setText(codec
                                 ? DimensionLine(pictureSize_.width(), pictureSize_.height(), bits)
                                 : QStringLiteral("N/A"));
    Info_Size->setText(InfoSizeText(size > 0 ? size : info.size()));
    Info_DateTime->setText(InfoDateTimeText(time.isValid() ? time : info.lastModified()));
    const QVector<ExifRow> rows = ExifRows(ReadExifSummary(bytes));
    for (int r = 0; r < rows.size(); ++r) {
        Grid->setItem(r, 0, new QTableWidgetItem(rows[r].label));
        Grid->setItem(r, 1, new QTableWidgetItem(rows[r].value));
    }
}

void TFullScreenPreview::BestFit() {
    // While a reduced decode stands in, its zoom shows it at the size the whole picture's fit
    // would.
    const QImage& shown = ImageEnView1->image();
    const double scale = shown.width() > 0 ? double(pictureSize_.width()) / shown.width() : 1.0;
    ImageEnView1->setZoom(ImageEnView1->BestFitZoomFor(pictureSize_) * scale, false);
}

void TFullScreenPreview::adoptFullPicture() {
    if (!decode_)
        return;
    const QImage full = decode_->take();
    decode_.reset();
    // A file whose whole decode fails after its reduced one worked keeps the reduced picture,
    // which then stands as the picture.
    if (full.isNull()) {
        pictureSize_ = ImageEnView1->image().size();
        return;
    }
    ImageEnView1->setImage(full);
    pictureSize_ = full.size();
    enlarged_ = QImage();
    BestFit();
}

void TFullScreenPreview::EnsureFullPicture() {
    if (reducedDecode_ || decode_) {
        QApplication::setOverrideCursor(MakeCustomCursor(CustomCursor::HourGlass));
        FinishLoad();
        adoptFullPicture();
        QApplication::restoreOverrideCursor();
    }
}

bool TFullScreenPreview::viewerKey(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_B:
        BestFit();
        return true;
    case Qt::Key_A:
        ImageEnView1->ActualSize();
        return true;
    case Qt::Key_F12:
        openSettingsWindow();
        return true;
    default:
        break;
    }
    if (const int digit = ZoomDigit(*e)) {
        ImageEnView1->setZoom(100.0 * digit);
        return true;
    }
    return false;
}

void TFullScreenPreview::keyPressEvent(QKeyEvent* e) {
    EnsureFullPicture();
    if (!viewerKey(e))
        QDialog::keyPressEvent(e);
}

void TFullScreenPreview::openSettingsWindow() {
    if (!openSettings)
        return;
    openSettings(this);
    ImageEnView1->wheelZooms = settings_.MouseWheelZoom;
    // A changed ratio or smoothing makes the lens build its enlarged copy again.
    readLensSettings();
}

void TFullScreenPreview::readLensSettings() {
    ratio_ = ViewerLensRatio(settings_.MagnifierRatio);
    lensSide_ = MagnifierLensSide(settings_.MagnifierSize);
}

void TFullScreenPreview::followPointer(const QPoint& viewPos) {
    // The panel shows while the pointer touches the right edge beside it.
    const QRect panel = InfoPanel->geometry();
    const bool atEdge = viewPos.x() >= ImageEnView1->width() - 5 && viewPos.y() >= panel.top() &&
                        viewPos.y() <= panel.bottom();
    if (atEdge && !InfoPanel->isVisible()) {
        InfoPanel->show();
        InfoPanel->raise();
    } else if (!atEdge && InfoPanel->isVisible() && !panel.contains(viewPos)) {
        InfoPanel->hide();
    }
}

// ------------------------------------------------------------------ the lens

bool TFullScreenPreview::LensShown() const {
    return !Lens->isHidden();
}

QRect TFullScreenPreview::pictureRectInView() const {
    const QPointF topLeft = ImageEnView1->imageToView(QPointF(0, 0));
    const QPointF bottomRight = ImageEnView1->imageToView(
        QPointF(ImageEnView1->image().width(), ImageEnView1->image().height()));
    return QRectF(topLeft, bottomRight)
        .toAlignedRect()
        .intersected(ImageEnView1->viewport()->rect());
}

const QImage& TFullScreenPreview::lensSource() {
    const QImage& picture = ImageEnView1->image();
    if (magnification_ == 1 && !picture.hasAlphaChannel())
        return picture;
    const bool smooth = settings_.SmoothMagnifier;
    if (enlarged_.isNull() || enlargedFor_ != magnification_ || enlargedSmooth_ != smooth) {
        QApplication::setOverrideCursor(MakeCustomCursor(CustomCursor::HourGlass));
        enlarged_ =
            picture.scaled(EnlargedSize(picture.size(), magnification_), Qt::IgnoreAspectRatio,
                           smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
        enlargedFor_ = magnification_;
        enlargedSmooth_ = smooth;
        QApplication::restoreOverrideCursor();
    }
    return enlarged_;
}

bool TFullScreenPreview::startLens(const QPoint& viewPos) {
    const QImage& picture = ImageEnView1->image();
    if (ImageEnView1->isEmptyImage() || ImageEnView1->insideSelection(viewPos) ||
        !LensAvailable(ratio_, ImageEnView1->zoom(), ImageEnView1->FillWindowZoom()))
        return false;
    magnification_ =
        LensMagnification(qint64(picture.width()) * picture.height(), ratio_, ImageEnView1->zoom());
    lensSource();
    QWidget* viewport = ImageEnView1->viewport();
    viewport->setCursor(Qt::BlankCursor);
    const QSize lens = lensSide_ > 0 ? QSize(lensSide_, lensSide_) : viewport->size();
    Lens->resize(lens);
    const QPainterPath outline = LensOutline(lensSide_, settings_.MagnifierShape, lens);
    if (outline.isEmpty())
        Lens->clearMask();
    else
        Lens->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    Lens->show();
    Lens->raise();
    moveLens(viewPos);
    return true;
}

void TFullScreenPreview::moveLens(QPoint viewPos) {
    // The pointer stays over the picture while the lens is held: one that left it is put back
    // at the nearest point inside.
    const QRect inside = pictureRectInView();
    if (!inside.contains(viewPos) && !inside.isEmpty()) {
        viewPos = QPoint(std::clamp(viewPos.x(), inside.left(), inside.right()),
                         std::clamp(viewPos.y(), inside.top(), inside.bottom()));
        QCursor::setPos(ImageEnView1->viewport()->mapToGlobal(viewPos));
    }
    lensPointer_ = viewPos;
    if (lensSide_ > 0)
        Lens->move(LensRect(lensSide_, viewPos, QRect()).topLeft());
    else
        Lens->move(0, 0);
    Lens->update();
}

void TFullScreenPreview::paintLens(QPainter& p) {
    p.fillRect(Lens->rect(), QColor(128, 128, 128));
    const QImage& source = lensSource();
    const QPointF at = ImageEnView1->viewToImage(lensPointer_);
    const QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
    const QSize view = ImageEnView1->viewport()->size();
    const QPointF anchor = lensSide_ > 0 ? QPointF(0.5, 0.5)
                                         : QPointF(double(lensPointer_.x()) / view.width(),
                                                   double(lensPointer_.y()) / view.height());
    const ViewerLensBlock block = ViewerLensSource(Lens->size(), magnification_, pixel, anchor,
                                                   source.size(), lensSide_ <= 0);
    p.drawImage(block.destination, source, block.source);
}

void TFullScreenPreview::endLens() {
    Lens->hide();
    ImageEnView1->viewport()->setCursor(MakeCustomCursor(CustomCursor::Magnifier));
}

// ------------------------------------------------------------------ input

bool TFullScreenPreview::eventFilter(QObject* watched, QEvent* e) {
    if (watched != ImageEnView1->viewport() && watched != ImageEnView1)
        return QDialog::eventFilter(watched, e);
    // Input acts on the whole picture: one that arrives while it is still being decoded waits
    // for it, so quick input gives what slow input gives.
    if (IsInputEvent(e->type()))
        EnsureFullPicture();
    switch (e->type()) {
    case QEvent::MouseButtonDblClick:
        reject();
        return true;
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::MiddleButton) {
            reject();
            return true;
        }
        const bool modifier = m->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        if (m->button() == Qt::LeftButton && !modifier && !LensShown())
            return startLens(m->position().toPoint());
        break;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (LensShown()) {
            moveLens(m->position().toPoint());
            return true;
        }
        if (m->buttons() == Qt::NoButton)
            followPointer(m->position().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease:
        // The right button closes the viewer when it is let go, after a drag as after a click.
        if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            reject();
            return true;
        }
        if (LensShown() && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            endLens();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (watched == ImageEnView1 && viewerKey(static_cast<QKeyEvent*>(e)))
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace kvc

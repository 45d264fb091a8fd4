#pragma once
// The large comparison window: a picture before and after its saving parameters side by side
// over a whole monitor, in two views that zoom and scroll together, with the sizes of the
// source and the new file, and a button that, while held, lays the encoded picture over the
// left view.

#include <QDialog>
#include <QImage>
#include <QPointF>

class QLabel;
class QToolButton;
class QPushButton;

namespace kvc {

class TImageView;

// What the parameter preview hands to the comparison window.
struct ComparisonInput {
    QImage source;
    QImage encoded;
    double zoom = 100;     // percent
    QPointF centre;        // the picture point at the centre of the preview's left view
    qint64 sourceSize = 0; // bytes; 0 when unknown
    qint64 newSize = 0;
};

// The zoom the comparison window opens at for a preview shown at `previewZoom`.
double ComparisonZoom(double previewZoom);

class TMyFullPreview : public QDialog {
    Q_OBJECT
public:
    TMyFullPreview(const ComparisonInput& input, const QRect& monitor, QWidget* parent = nullptr);

    TImageView* ImageEn1 = nullptr; // before
    TImageView* ImageEn2 = nullptr; // after
    TImageView* ImageEn3 = nullptr; // after, laid over the left view while the button is held
    QLabel* oldFileSizeText = nullptr;
    QLabel* NewFileSizeText = nullptr;
    QLabel* LabelLeft = nullptr;
    QLabel* LabelRight = nullptr;
    QLabel* ZoomLabel = nullptr;
    QLabel* Tip1 = nullptr;
    QLabel* Tip2 = nullptr;
    QToolButton* BntOriginalSize = nullptr;
    QToolButton* BestFit = nullptr;
    QToolButton* BntZoomIn = nullptr;
    QToolButton* BntZoomOut = nullptr;
    QToolButton* BntOverPreview = nullptr;
    QPushButton* BntClose = nullptr;
    QWidget* TopPanel = nullptr;

    static QString OverlayHint();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TImageView* makeView(const QImage& picture, const char* name);
    void layOut();
    void follow(TImageView* driver, TImageView* follower, int driving);
    void zoomAroundCentre(double zoom);
    void showOverlay(bool shown);

    ComparisonInput input_;
    QLabel* oldCaption_ = nullptr;
    QLabel* newCaption_ = nullptr;
    bool ready_ = false;
    bool mouseReady_ = false;
    int sync_ = 0; // 0 idle, 1 the left view drives, 2 the right view drives
};

} // namespace kvc

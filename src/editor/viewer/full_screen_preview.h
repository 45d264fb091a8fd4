#pragma once
// The full-screen viewer: one picture borderless over a monitor on a dark background, zoomed
// along the shared ladder and panned with the mouse, a magnifying lens while the left button is
// held, and a file-information panel that slides in at the right edge.

#include "base/settings/program_settings.h"

#include <QDateTime>
#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QLabel;
class QTableWidget;

namespace kvc {

class TImageView;
class BackgroundDecode;

class TFullScreenPreview : public QDialog {
    Q_OBJECT
public:
    TFullScreenPreview(TProgramSettings& settings, const QRect& monitor, QWidget* parent = nullptr);
    ~TFullScreenPreview() override;

    // Decodes the picture (from `data` when given, else from the file) and fills the panel;
    // false when it is no picture the program reads. `size` and `time` stand for the file's
    // when the bytes came from a drop (0 and invalid: read from the file). A large JPEG is
    // shown from a reduced decode at once while the whole picture is decoded meanwhile.
    bool LoadFile(const QString& path, const QByteArray& data = {}, qint64 size = 0,
                  const QDateTime& time = {});
    // The same in two steps, for a window shown between them: BeginLoad reads the file and
    // fills the panel; a large JPEG's reduced decode then runs on workers while the window
    // comes up, and FinishLoad (called by itself when that decode is done, or by any input)
    // shows the picture. A file found to be no picture only then rejects the shown window
    // and LoadFailed() tells the caller.
    bool BeginLoad(const QString& path, const QByteArray& data = {}, qint64 size = 0,
                   const QDateTime& time = {});
    bool FinishLoad();
    bool LoadFailed() const { return loadFailed_; }
    // Best fit: the whole picture when it is larger than the view, else actual size.
    void BestFit();
    // The picture's own size (also while a reduced decode stands in for it).
    QSize PictureSize() const { return pictureSize_; }
    // Waits for the reduced picture when it is still being decoded, then for the whole picture
    // when the reduced one stands in for it, and shows it.
    void EnsureFullPicture();
    bool LensShown() const;

    // The program's settings window over `owner`; F12 opens it. May be empty.
    std::function<void(QWidget* owner)> openSettings;

    TImageView* ImageEnView1 = nullptr;
    QWidget* Lens = nullptr;
    QWidget* InfoPanel = nullptr;
    QLabel* Info_FileName = nullptr;
    QLabel* Info_FolderName = nullptr;
    QLabel* Info_Type = nullptr;
    QLabel* Info_Attributes = nullptr;
    QLabel* Info_Size = nullptr;
    QLabel* Info_DateTime = nullptr;
    QTableWidget* Grid = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildInfoPanel();
    void fillInfoPanel(const QString& path, const QByteArray& bytes, const QString& extension,
                       qint64 size, const QDateTime& time);
    void followPointer(const QPoint& viewPos);
    bool viewerKey(QKeyEvent* e);
    void openSettingsWindow();
    void readLensSettings();
    void adoptFullPicture();

    // The lens
    bool startLens(const QPoint& viewPos);
    void moveLens(QPoint viewPos);
    void endLens();
    void paintLens(QPainter& p);
    const QImage& lensSource();
    QRect pictureRectInView() const;

    TProgramSettings& settings_;
    QSize pictureSize_;
    std::unique_ptr<BackgroundDecode> reducedDecode_;
    QByteArray pendingBytes_;
    QString pendingExtension_;
    bool loadFailed_ = false;
    std::unique_ptr<BackgroundDecode> decode_;
    double ratio_ = 2;
    int lensSide_ = 0;
    double magnification_ = 1;
    QImage enlarged_;
    double enlargedFor_ = 0;
    bool enlargedSmooth_ = false;
    QPoint lensPointer_;
    bool firstFrameReported_ = false;
};

} // namespace kvc

#pragma once
// The full-screen viewer: one picture borderless over a monitor on a dark background, zoomed
// along the shared ladder and panned with the mouse, with a file-information panel that slides
// in at the right edge.

#include "base/program_settings.h"

#include <QDateTime>
#include <QDialog>

class QLabel;
class QTableWidget;

namespace kvc {

class TImageView;

class TFullScreenPreview : public QDialog {
    Q_OBJECT
public:
    TFullScreenPreview(TProgramSettings& settings, const QRect& monitor, QWidget* parent = nullptr);

    // Decodes the picture (from `data` when given, else from the file) and fills the panel;
    // false when it is no picture the program reads. `size` and `time` stand for the file's
    // when the bytes came from a drop (0 and invalid: read from the file).
    bool LoadFile(const QString& path, const QByteArray& data = {}, qint64 size = 0,
                  const QDateTime& time = {});
    // Best fit: the whole picture when it is larger than the view, else actual size.
    void BestFit();

    TImageView* ImageEnView1 = nullptr;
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
    void followPointer(const QPoint& viewPos);

    TProgramSettings& settings_;
};

} // namespace kvc

#include "full_screen_preview.h"

#include "editor/image_view.h"
#include "editor/viewer_info.h"
#include "imaging/exif.h"
#include "imaging/image_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>

namespace kvc {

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
    ImageEnView1->wheelZooms = settings.MouseWheelZoom;
    ImageEnView1->viewport()->installEventFilter(this);
    ImageEnView1->viewport()->setMouseTracking(true);
    // A right click closes the viewer (the view offers it as a context menu).
    connect(ImageEnView1, &TImageView::contextMenuAt, this, &QDialog::reject);
    buildInfoPanel();
}

void TFullScreenPreview::buildInfoPanel() {
    InfoPanel = new QGroupBox(tr("檔案訊息"), this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setAutoFillBackground(true);
    InfoPanel->setGeometry(width() - 300, (height() - 500) / 2, 300, 500);
    auto row = [this](const QString& caption, int y) {
        auto* label = new QLabel(caption, InfoPanel);
        label->setGeometry(8, y, 70, 20);
        auto* value = new QLabel(InfoPanel);
        value->setGeometry(80, y, 212, 20);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return value;
    };
    Info_FileName = row(tr("檔案名"), 24);
    Info_FolderName = row(tr("位置:"), 48);
    Info_Type = row(tr("類型:"), 72);
    Info_Size = row(tr("大小:"), 96);
    Info_DateTime = row(tr("日期時間:"), 120);
    Info_Attributes = row(tr("品質:"), 144);
    Grid = new QTableWidget(13, 2, InfoPanel);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setGeometry(6, 176, 288, 13 * 22 + 4);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->setColumnWidth(0, 100);
    Grid->setColumnWidth(1, 187);
    for (int r = 0; r < 13; ++r)
        Grid->setRowHeight(r, 22);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InfoPanel->hide();
}

bool TFullScreenPreview::LoadFile(const QString& path, const QByteArray& data, qint64 size,
                                  const QDateTime& time) {
    const QFileInfo info(path);
    QByteArray bytes = data;
    if (bytes.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    const QString extension = imaging::ExtensionOf(path);
    const QImage picture = imaging::ReadImage(bytes, extension);
    if (picture.isNull())
        return false;
    ImageEnView1->setImage(picture);
    Info_FileName->setText(info.fileName());
    Info_FolderName->setText(QDir::toNativeSeparators(info.absolutePath()));
    const imaging::Codec* codec = imaging::CodecForExtension(extension);
    Info_Type->setText(codec ? codec->name : QStringLiteral("N/A"));
    Info_Attributes->setText(codec ? DimensionLine(picture.width(), picture.height(),
                                                   picture.hasAlphaChannel() ? 32 : 24)
                                   : QStringLiteral("N/A"));
    Info_Size->setText(InfoSizeText(size > 0 ? size : info.size()));
    Info_DateTime->setText(InfoDateTimeText(time.isValid() ? time : info.lastModified()));
    const QVector<ExifRow> rows = ExifRows(ReadExifSummary(bytes));
    for (int r = 0; r < rows.size(); ++r) {
        Grid->setItem(r, 0, new QTableWidgetItem(rows[r].label));
        Grid->setItem(r, 1, new QTableWidgetItem(rows[r].value));
    }
    return true;
}

void TFullScreenPreview::BestFit() {
    ImageEnView1->setZoom(ImageEnView1->BestFitZoom(), false);
}

void TFullScreenPreview::keyPressEvent(QKeyEvent* e) {
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    const bool plain =
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    switch (e->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_B:
        BestFit();
        return;
    case Qt::Key_A:
        ImageEnView1->ActualSize();
        return;
    default:
        break;
    }
    if (e->key() >= Qt::Key_1 && e->key() <= Qt::Key_9 && (plain || keypad)) {
        ImageEnView1->setZoom(100.0 * (e->key() - Qt::Key_0));
        return;
    }
    QDialog::keyPressEvent(e);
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

bool TFullScreenPreview::eventFilter(QObject* watched, QEvent* e) {
    if (watched == ImageEnView1->viewport()) {
        switch (e->type()) {
        case QEvent::MouseButtonDblClick:
            reject();
            return true;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton) {
                reject();
                return true;
            }
            break;
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->buttons() == Qt::NoButton)
                followPointer(m->position().toPoint());
            break;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_A || k->key() == Qt::Key_B ||
                (k->key() >= Qt::Key_1 && k->key() <= Qt::Key_9)) {
                keyPressEvent(k);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace kvc

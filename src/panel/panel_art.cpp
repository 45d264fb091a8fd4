#include "panel_art.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kvc {
namespace {

void Frame(QPainter& p, const QRect& r, const QColor& title) {
    p.setPen(QPen(QColor(40, 50, 70), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 2, 2);
    p.fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 1, 5), title);
}

} // namespace

QImage RenderPanelIcon(PanelIcon which, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Every icon is drawn on a 32 x 32 grid and scaled to the size asked for.
    p.scale(size / 32.0, size / 32.0);
    const QColor blue(40, 110, 200), green(40, 150, 80), orange(230, 130, 30), red(200, 50, 50);
    switch (which) {
    case PanelIcon::ActiveWindow:
        Frame(p, QRect(4, 6, 24, 20), blue);
        break;
    case PanelIcon::WindowObject:
        Frame(p, QRect(4, 6, 24, 20), QColor(120, 120, 140));
        p.setPen(QPen(red, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(9, 15, 14, 8));
        break;
    case PanelIcon::Rectangle:
        p.setPen(QPen(blue, 2, Qt::DashLine));
        p.drawRect(QRect(5, 7, 22, 18));
        break;
    case PanelIcon::Freehand: {
        QPainterPath path;
        path.moveTo(6, 18);
        path.cubicTo(4, 4, 24, 2, 26, 14);
        path.cubicTo(28, 26, 10, 30, 6, 18);
        p.setPen(QPen(green, 2, Qt::DashLine));
        p.drawPath(path);
        break;
    }
    case PanelIcon::FullScreen:
        p.setPen(QPen(QColor(40, 50, 70), 2));
        p.setBrush(QColor(120, 170, 230));
        p.drawRect(QRect(4, 5, 24, 17));
        p.drawLine(16, 22, 16, 27);
        p.drawLine(10, 27, 22, 27);
        break;
    case PanelIcon::Scrolling:
        Frame(p, QRect(6, 3, 18, 26), blue);
        p.setPen(QPen(orange, 2));
        p.drawLine(27, 8, 27, 24);
        p.drawLine(24, 21, 27, 25);
        p.drawLine(30, 21, 27, 25);
        break;
    case PanelIcon::Magnifier:
        p.setPen(QPen(QColor(40, 50, 70), 3));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRect(5, 5, 16, 16));
        p.drawLine(19, 19, 27, 27);
        break;
    case PanelIcon::Picker:
        p.setPen(QPen(QColor(40, 50, 70), 2));
        p.setBrush(red);
        p.drawEllipse(QRect(18, 4, 10, 10));
        p.drawLine(21, 11, 7, 25);
        p.drawLine(7, 25, 5, 28);
        break;
    case PanelIcon::ToEditor:
        Frame(p, QRect(4, 6, 24, 20), orange);
        p.setPen(QPen(blue, 2));
        p.drawLine(10, 22, 22, 12);
        break;
    case PanelIcon::ToClipboard:
        p.setPen(QPen(QColor(90, 60, 30), 2));
        p.setBrush(QColor(230, 200, 150));
        p.drawRoundedRect(QRect(7, 6, 18, 23), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRect(12, 3, 8, 6));
        break;
    case PanelIcon::ToSaveAs:
    case PanelIcon::ToAutoSave:
        p.setPen(QPen(QColor(30, 40, 90), 2));
        p.setBrush(QColor(70, 100, 190));
        p.drawRect(QRect(5, 5, 22, 22));
        p.setBrush(Qt::white);
        p.drawRect(QRect(10, 5, 12, 8));
        if (which == PanelIcon::ToAutoSave) {
            p.setPen(QPen(green, 3));
            p.drawLine(12, 20, 15, 24);
            p.drawLine(15, 24, 22, 16);
        }
        break;
    case PanelIcon::ToPrinter:
        p.setPen(QPen(QColor(40, 50, 70), 2));
        p.setBrush(QColor(190, 190, 200));
        p.drawRect(QRect(4, 12, 24, 12));
        p.setBrush(Qt::white);
        p.drawRect(QRect(9, 5, 14, 8));
        p.drawRect(QRect(9, 20, 14, 8));
        break;
    case PanelIcon::Settings:
        p.setPen(QPen(QColor(60, 60, 70), 4));
        for (int a = 0; a < 360; a += 45) {
            p.save();
            p.translate(16, 16);
            p.rotate(a);
            p.drawLine(0, 8, 0, 12);
            p.restore();
        }
        p.setPen(QPen(QColor(60, 60, 70), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPoint(16, 16), 7, 7);
        break;
    case PanelIcon::Minimize:
        p.setPen(QPen(QColor(40, 40, 40), 3));
        p.drawLine(8, 22, 24, 22);
        break;
    case PanelIcon::Close:
        p.setPen(QPen(QColor(40, 40, 40), 3));
        p.drawLine(9, 9, 23, 23);
        p.drawLine(23, 9, 9, 23);
        break;
    case PanelIcon::Program:
        p.setBrush(blue);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRect(2, 2, 28, 28), 6, 6);
        p.setPen(QPen(Qt::white, 2.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(8, 9, 16, 14));
        break;
    }
    p.end();
    return image;
}

QIcon MakePanelIcon(PanelIcon which) {
    QIcon icon;
    for (int size : {16, 32, 64})
        icon.addPixmap(QPixmap::fromImage(RenderPanelIcon(which, size)));
    return icon;
}

QString SkinStyleSheet(int skin) {
    struct Colours {
        const char* face;
        const char* title;
        const char* hover;
        const char* text;
    };
    static const Colours skins[4] = {
        {"#ece4d6", "#b59a6d", "#f7efe0", "#2b2118"}, // 雅典
        {"#dbe6f4", "#4f7fbf", "#eef4fc", "#10243f"}, // 藍色
        {"#e3e4e8", "#8b8f99", "#f4f5f7", "#1d1f24"}, // 銀色
        {"#f6ecc2", "#d2a92c", "#fdf6dc", "#33280a"}, // 黃色
    };
    const Colours& c = skins[(skin >= 1 && skin <= 4 ? skin : 4) - 1];
    return QStringLiteral(
               "QWidget#KorvelantScreenCapturePanel { background: %1; border: 1px solid %2; }"
               "QWidget#Panel1 { background: %2; }"
               "QLabel#TitleImage { color: white; font-weight: bold; padding-left: 4px; }"
               "QToolBar { background: %1; border: none; spacing: 0px; }"
               "QToolButton { border: 1px solid transparent; border-radius: 2px; color: %4; }"
               "QToolButton:hover { background: %3; border-color: %2; }")
        .arg(QLatin1String(c.face), QLatin1String(c.title), QLatin1String(c.hover),
             QLatin1String(c.text));
}

} // namespace kvc

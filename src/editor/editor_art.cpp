#include "editor_art.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kvc {
namespace {

const QColor kInk(45, 50, 65), kBlue(45, 110, 200), kPaper(250, 250, 245), kYellow(240, 195, 80),
    kRed(205, 55, 50), kGreen(45, 150, 85);

void Page(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(QPen(QColor(150, 155, 170), 1));
    for (double y = r.top() + 5; y < r.bottom() - 2; y += 4)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

void Lens(QPainter& p, const QString& sign) {
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(215, 235, 255));
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(QPen(kBlue, 2.5));
    if (sign == QLatin1String("+") || sign == QLatin1String("-"))
        p.drawLine(QPointF(9, 13), QPointF(17, 13));
    if (sign == QLatin1String("+"))
        p.drawLine(QPointF(13, 9), QPointF(13, 17));
    if (sign == QLatin1String("[]")) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(9.5, 9.5, 7, 7));
    }
}

void Lines(QPainter& p, EditorIcon which) {
    p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::FlatCap));
    const double widths[4] = {24, 16, 24, 18};
    for (int i = 0; i < 4; ++i) {
        const double y = 7 + i * 6;
        const double w = which == EditorIcon::Justify ? 24 : widths[i];
        const double x = which == EditorIcon::AlignLeft     ? 4
                         : which == EditorIcon::AlignRight  ? 28 - w
                         : which == EditorIcon::AlignCentre ? 16 - w / 2
                                                            : 4;
        p.drawLine(QPointF(x, y), QPointF(x + w, y));
    }
}

void Draw(QPainter& p, EditorIcon which) {
    switch (which) {
    case EditorIcon::Open: {
        p.setPen(QPen(QColor(150, 100, 20), 1.5));
        p.setBrush(QColor(220, 170, 60));
        p.drawRect(QRectF(3, 8, 22, 18));
        p.drawRect(QRectF(3, 5, 9, 4));
        QPolygonF flap({QPointF(7, 13), QPointF(29, 13), QPointF(25, 26), QPointF(3, 26)});
        p.setBrush(kYellow);
        p.drawPolygon(flap);
        break;
    }
    case EditorIcon::SaveAs:
        p.setPen(QPen(QColor(25, 40, 95), 1.5));
        p.setBrush(QColor(70, 100, 190));
        p.drawRect(QRectF(3, 3, 22, 22));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 3, 12, 8));
        p.drawRect(QRectF(7, 15, 14, 10));
        p.setPen(QPen(kRed, 3.5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(17, 28), QPointF(29, 16));
        p.setPen(QPen(kInk, 1.5));
        p.drawLine(QPointF(15, 30), QPointF(17, 28));
        break;
    case EditorIcon::SelectMode:
        p.setPen(QPen(kBlue, 2, Qt::DashLine));
        p.drawRect(QRectF(4, 5, 22, 17));
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(Qt::white);
        p.drawPolygon(
            QPolygonF({QPointF(18, 15), QPointF(18, 29), QPointF(21.5, 25.5), QPointF(24, 30),
                       QPointF(26, 29), QPointF(23.5, 24.5), QPointF(28, 24)}));
        break;
    case EditorIcon::ZoomIn:
        Lens(p, QStringLiteral("+"));
        break;
    case EditorIcon::ZoomOut:
        Lens(p, QStringLiteral("-"));
        break;
    case EditorIcon::ZoomTo:
        Lens(p, QStringLiteral("[]"));
        break;
    case EditorIcon::Crop:
        p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPolyline(QPolygonF({QPointF(8, 2), QPointF(8, 24), QPointF(30, 24)}));
        p.drawPolyline(QPolygonF({QPointF(2, 8), QPointF(24, 8), QPointF(24, 30)}));
        break;
    case EditorIcon::Cut:
        p.setPen(QPen(kInk, 2));
        p.drawLine(QPointF(9, 3), QPointF(21, 21));
        p.drawLine(QPointF(23, 3), QPointF(11, 21));
        p.setPen(QPen(kRed, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(9, 25), 4.5, 4.5);
        p.drawEllipse(QPointF(23, 25), 4.5, 4.5);
        break;
    case EditorIcon::Copy:
        Page(p, QRectF(4, 3, 16, 20));
        Page(p, QRectF(12, 9, 16, 20));
        break;
    case EditorIcon::Paste:
        p.setPen(QPen(QColor(100, 70, 30), 1.5));
        p.setBrush(QColor(210, 170, 110));
        p.drawRoundedRect(QRectF(3, 5, 19, 24), 2, 2);
        p.setBrush(QColor(190, 190, 200));
        p.drawRect(QRectF(8, 2.5, 9, 5));
        Page(p, QRectF(13, 12, 16, 18));
        break;
    case EditorIcon::Draw: {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kYellow);
        QPolygonF pencil(
            {QPointF(22, 3), QPointF(29, 10), QPointF(11, 28), QPointF(4, 28), QPointF(4, 21)});
        p.drawPolygon(pencil);
        p.setBrush(QColor(240, 210, 170));
        p.drawPolygon(QPolygonF({QPointF(4, 21), QPointF(11, 28), QPointF(4, 28)}));
        p.setPen(QPen(kRed, 2));
        p.drawLine(QPointF(19, 6), QPointF(26, 13));
        break;
    }
    case EditorIcon::Caption: {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 3, 26, 18));
        p.setBrush(kBlue);
        p.drawRect(QRectF(3, 21, 26, 8));
        QFont font;
        font.setPixelSize(14);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kInk);
        p.drawText(QRectF(3, 3, 26, 18), Qt::AlignCenter, QStringLiteral("T"));
        break;
    }
    case EditorIcon::Edge:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawRect(QRectF(7, 7, 22, 22));
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(160, 205, 240));
        p.drawPolygon(
            QPolygonF({QPointF(3, 3), QPointF(25, 3), QPointF(25, 20), QPointF(21, 23),
                       QPointF(17, 20), QPointF(12, 24), QPointF(7, 20), QPointF(3, 23)}));
        break;
    case EditorIcon::Resize:
        p.setPen(QPen(kInk, 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3, 3, 26, 26));
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(160, 205, 240));
        p.drawRect(QRectF(3, 15, 14, 14));
        p.setPen(QPen(kGreen, 2.5));
        p.drawLine(QPointF(14, 18), QPointF(26, 6));
        p.drawPolyline(QPolygonF({QPointF(19, 6), QPointF(26, 6), QPointF(26, 13)}));
        break;
    case EditorIcon::Email:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 7, 26, 18));
        p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(16, 18), QPointF(29, 7)}));
        break;
    case EditorIcon::Print:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(9, 3, 14, 9));
        p.setBrush(QColor(185, 188, 200));
        p.drawRoundedRect(QRectF(3, 11, 26, 12), 2, 2);
        Page(p, QRectF(8, 19, 16, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(25, 15), 1.5, 1.5);
        break;
    case EditorIcon::Close:
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QPointF(16, 16), 13, 13);
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(21, 11), QPointF(11, 21));
        break;
    case EditorIcon::AlignLeft:
    case EditorIcon::AlignCentre:
    case EditorIcon::AlignRight:
    case EditorIcon::Justify:
        Lines(p, which);
        break;
    }
}

} // namespace

QImage RenderEditorIcon(EditorIcon which, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 32.0, size / 32.0);
    Draw(p, which);
    p.end();
    return image;
}

QIcon MakeEditorIcon(EditorIcon which) {
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(QPixmap::fromImage(RenderEditorIcon(which, size)));
    return icon;
}

} // namespace kvc

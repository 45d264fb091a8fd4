#include "svg_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kvc {

QImage RenderSvgIcon(const QString& path, int size) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || size <= 0)
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(0, 0, size, size));
    p.end();
    return image;
}

QIcon SvgIcon(const QString& path) {
    QIcon icon;
    for (int size : {16, 18, 24, 32, 48, 64}) {
        const QImage image = RenderSvgIcon(path, size);
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace kvc

/*
 * Draws SVG resources onto transparent square images through one shared painting routine, and
 * keeps a cache of multi-size icons keyed by resource path.
 */
#include "svg_icons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kvc {
namespace {

QImage Render(QSvgRenderer& renderer, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared first; whatever the SVG does not
    // cover stays transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(0, 0, size, size));
    p.end();
    return image;
}

} // namespace

QImage RenderSvgIcon(const QString& path, int size) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || size <= 0)
        return {};
    return Render(renderer, size);
}

QIcon SvgIcon(const QString& path) {
    // Every editor of a capture asks for the same icons: each file is read and drawn once.
    static QHash<QString, QIcon> made;
    if (const auto it = made.constFind(path); it != made.cend())
        return *it;
    QIcon icon;
    QSvgRenderer renderer(path);
    if (renderer.isValid())
        for (int size : {16, 18, 24, 32, 48, 64})
            icon.addPixmap(QPixmap::fromImage(Render(renderer, size)));
    // A path that fails to load is cached as an empty icon, so it is not read again.
    made.insert(path, icon);
    return icon;
}

} // namespace kvc

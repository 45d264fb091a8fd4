#pragma once
// A screen-like picture for the benchmarks: a gradient with lines of text, as desktops show.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

inline QImage ScreenPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(20, 60, 110));
    g.setColorAt(1, QColor(200, 170, 120));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::black);
    for (int y = 20; y < h; y += 18)
        for (int x = 0; x < w; x += 400)
            p.drawText(x + 5, y, QStringLiteral("capture the screen exactly %1").arg(y));
    return img;
}

// Paints a realistic, deterministic desktop full screen for the capture benchmarks: a gradient
// wallpaper, icons, overlapping windows with title bars, text in several sizes and scripts,
// a chart and a photo-like area.
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QScreen>
#include <QWidget>

namespace {

// The shadow is filled first and the body then covers all of it except a 4 px strip on the right
// and bottom. Text lines start 50 px below the top and sit 18 px apart. Each line takes random
// words until it has at least width / 8 characters (162 for a 1300 px window), and the drawing
// rectangle clips whatever goes past it.
void PaintWindow(QPainter& p, const QRect& r, const QString& title, QRandomGenerator& rng) {
    p.fillRect(r.adjusted(4, 4, 4, 4), QColor(0, 0, 0, 60));
    p.fillRect(r, QColor(246, 246, 246));
    QLinearGradient bar(r.topLeft(), r.topLeft() + QPoint(0, 30));
    bar.setColorAt(0, QColor(70, 110, 180));
    bar.setColorAt(1, QColor(40, 80, 150));
    p.fillRect(QRect(r.left(), r.top(), r.width(), 30), bar);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11, QFont::Bold));
    p.drawText(r.left() + 10, r.top() + 21, title);
    p.setPen(QColor(30, 30, 30));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    static const QStringList words = {
        QStringLiteral("capture"), QStringLiteral("screen"), QStringLiteral("editor"),
        QStringLiteral("擷取"),    QStringLiteral("螢幕"),   QStringLiteral("the"),
        QStringLiteral("window"),  QStringLiteral("pixel"),  QStringLiteral("編輯器"),
        QStringLiteral("of"),      QStringLiteral("and"),    QStringLiteral("quickly")};
    for (int y = r.top() + 50; y < r.bottom() - 10; y += 18) {
        QString line;
        while (line.size() < r.width() / 8)
            line += words[int(rng.bounded(words.size()))] + QLatin1Char(' ');
        p.drawText(QRect(r.left() + 12, y - 13, r.width() - 24, 18), Qt::AlignLeft, line);
    }
}

class Scene : public QWidget {
public:
    // The generator is reseeded on every paint, so each repaint gives the same picture. Words,
    // chart points and photo noise draw from it in turn, so changing any one of them shifts
    // everything after it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRandomGenerator rng(1234);
        QLinearGradient wall(0, 0, width(), height());
        wall.setColorAt(0, QColor(20, 60, 110));
        wall.setColorAt(0.5, QColor(90, 140, 190));
        wall.setColorAt(1, QColor(200, 170, 120));
        p.fillRect(rect(), wall);
        for (int i = 0; i < 12; ++i) {
            // Icons stand 96 px apart; the twelfth one ends at y = 24 + 11 * 96 + 48 = 1128.
            const QRect icon(24, 24 + i * 96, 48, 48);
            p.setBrush(QColor::fromHsv(i * 30, 160, 230));
            p.setPen(QPen(Qt::white, 2));
            p.drawRoundedRect(icon, 10, 10);
            p.setPen(Qt::white);
            p.drawText(QRect(8, icon.bottom() + 4, 80, 20), Qt::AlignCenter,
                       QStringLiteral("File %1").arg(i));
        }
        const QStringList titles = {QStringLiteral("Report.odt"), QStringLiteral("終端機"),
                                    QStringLiteral("Browser"), QStringLiteral("Notes"),
                                    QStringLiteral("Mail")};
        for (int i = 0; i < 5; ++i) {
            // Each window sits 520 px right of and 260 px below the one before, and later windows
            // cover earlier ones. The fifth spans from 2280,1160 to 3580,2060.
            const QRect r(200 + i * 520, 120 + i * 260, 1300, 900);
            PaintWindow(p, r, titles[i], rng);
            if (i == 2) { // a chart
                QPainterPath path;
                path.moveTo(r.left() + 60, r.bottom() - 100);
                for (int x = 0; x < 1100; x += 20)
                    path.lineTo(r.left() + 60 + x, r.bottom() - 100 - rng.bounded(300));
                p.setPen(QPen(QColor(200, 40, 40), 3));
                p.drawPath(path);
            }
        }
        // A photo-like patch: smooth shading with fine noise.
        QImage photo(600, 400, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x) {
                // Noise from 0 to 11 is added to every channel, and qBound clamps the result. At x
                // = 599, red is 90 + 119 + n, at most 220.
                const int n = int(rng.bounded(12));
                photo.setPixel(x, y,
                               qRgb(qBound(0, 90 + x / 5 + n, 255), qBound(0, 120 + y / 4 + n, 255),
                                    qBound(0, 60 + (x + y) / 8 + n, 255)));
            }
        // Leaves 100 px to the right and 120 px below the patch, and the 40 px bar drawn next
        // covers part of that.
        p.drawImage(width() - 700, height() - 520, photo);
        p.fillRect(0, height() - 40, width(), 40, QColor(30, 30, 35));
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Scene scene;
    // Frameless and above other windows, and sized to the primary screen's geometry; it stays
    // until the event loop ends.
    scene.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    scene.setGeometry(QGuiApplication::primaryScreen()->geometry());
    scene.show();
    return app.exec();
}

// A window with a known picture larger than itself, scrolled the way ordinary programs scroll:
// three lines of 20 pixels per wheel notch (vertical and horizontal), Ctrl+Home or Home back to
// the top. No scroll bars are drawn, so every pixel of the window is content. Every change of
// the vertical position is printed as "top N".
//   scroll_window_probe X Y WIDTH HEIGHT CONTENT_WIDTH CONTENT_HEIGHT
#include "test_pictures.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <cstdio>

namespace {

class Probe : public QAbstractScrollArea {
public:
    explicit Probe(QImage content) : content_(std::move(content)) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
            bar->setSingleStep(20);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        // Tests follow the scrolling on standard output.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [](int value) {
            std::printf("top %d\n", value);
            std::fflush(stdout);
        });
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        horizontalScrollBar()->setRange(0, content_.width() - viewport()->width());
        verticalScrollBar()->setRange(0, content_.height() - viewport()->height());
        horizontalScrollBar()->setPageStep(viewport()->width());
        verticalScrollBar()->setPageStep(viewport()->height());
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(viewport());
        p.drawImage(-horizontalScrollBar()->value(), -verticalScrollBar()->value(), content_);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Home)
            verticalScrollBar()->setValue(0);
        else
            QAbstractScrollArea::keyPressEvent(e);
    }

private:
    QImage content_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 7)
        return 2;
    Probe probe(kvc::testing_support::Noise(a[5].toInt(), a[6].toInt()));
    probe.setWindowTitle(QStringLiteral("Scroll Probe"));
    probe.setWindowFlag(Qt::FramelessWindowHint);
    probe.setGeometry(a[1].toInt(), a[2].toInt(), a[3].toInt(), a[4].toInt());
    probe.show();
    return app.exec();
}

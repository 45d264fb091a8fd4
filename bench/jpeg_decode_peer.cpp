// The peer of the viewer's opening benchmark: a plain full decode of a file with the toolkit's
// reader, as a program of its own. Prints the decode's own time.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    QElapsedTimer clock;
    clock.start();
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    const QImage picture = reader.read();
    std::printf("decode %.1f ms %dx%d\n", double(clock.nsecsElapsed()) / 1e6, picture.width(),
                picture.height());
    return picture.isNull() ? 1 : 0;
}

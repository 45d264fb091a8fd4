// Writes the program's icon (its SVG file in the resources) as PNG files at the sizes desktops
// look for:
// <out>/<size>x<size>/apps/<name>.png.
#include "panel/panel_art.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kvc_export_icons OUT-FOLDER ICON-NAME\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]), name = QString::fromLocal8Bit(argv[2]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        if (!QDir().mkpath(folder) ||
            !kvc::RenderPanelIcon(kvc::PanelIcon::Program, size)
                 .save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "kvc_export_icons: cannot write into %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}

// Draws the help page the help window shows ("Tips.db", a GIF picture) from our own help text
// in docs/help, at the window's width.
//   kvc_render_help INPUT.html OUTPUT
#include "imaging/image_io.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTextDocument>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly))
        return 2;
    QTextDocument document;
    document.setHtml(QString::fromUtf8(in.readAll()));
    document.setTextWidth(757); // the help window's view, less its scroll bar
    const QSize size(757, int(std::ceil(document.size().height())));
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        document.drawContents(&p);
    }
    const QByteArray gif = kvc::imaging::EncodeImage(page, QStringLiteral(".gif"), {});
    QFile out(args[2]);
    return !gif.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(gif) == gif.size() ? 0 : 2;
}

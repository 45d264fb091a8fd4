// PDF: one page the size of the picture at its resolution (width x 72 / DPI by height x 72 /
// DPI points), the picture on it JPEG-compressed.

#include "codec.h"
#include "jpeg.h"
#include <QCoreApplication>

#include <QList>

#include <algorithm>
#include <cmath>

namespace kvc::imaging {
namespace {

// Builds the PDF by hand from five objects, numbered in the order they are appended. Each object's
// byte offset is recorded as it goes, so the cross-reference table written afterwards points at
// it.
QByteArray Encode(const QImage& image, const SaveOptions& options) {
    const QByteArray jpeg = EncodeJpeg(image, options);
    if (jpeg.isEmpty())
        return {};
    const int dpi = options.dotsPerInch > 0 ? options.dotsPerInch : 96;
    // The page is the picture at its resolution, in whole points.
    const auto points = [dpi](int pixels) {
        // Worked: 1200 pixels at 300 DPI give 1200 x 72 / 300 = 288 points. The page is never less
        // than 1 point.
        return QByteArray::number(std::max(1L, std::lround(pixels * 72.0 / dpi)));
    };
    const QByteArray w = points(image.width()), h = points(image.height());
    // The content stream scales the image's unit square to the page and draws Im0 onto it.
    const QByteArray content = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q\n";

    QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    // Each object takes the count after its own offset is added, so the first is 1. The call order
    // must therefore match the references "2 0 R", "3 0 R" and so on used inside the bodies.
    auto object = [&](const QByteArray& body) {
        offsets << out.size();
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
           "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>");
    object("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(image.width()) +
           " /Height " + QByteArray::number(image.height()) +
           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
           QByteArray::number(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream");
    object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
           "endstream");
    const qsizetype xref = out.size();
    // Entry 0 is the free-list head, followed by one line per object with its offset zero-padded
    // to 10 digits.
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

// Save only: there is no decoder and no signature check.
Codec PdfCodec() {
    Codec codec{QStringLiteral("PDF"),
                {QStringLiteral(".pdf")},
                nullptr,
                Encode,
                nullptr,
                QT_TRANSLATE_NOOP("kvc::imaging", "Adobe PDF 格式"),
                1};
    // Takes place 5 in OutputFormats.
    codec.outputFormat = 5;
    return codec;
}

} // namespace kvc::imaging

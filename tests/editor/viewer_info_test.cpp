// The texts of the viewer's information panel, from the file line to the EXIF summary.
#include "editor/viewer_info.h"
#include "editor/zoom_ladder.h"
#include "imaging/image_io.h"

#include <QBuffer>
#include <QColor>
#include <gtest/gtest.h>

using namespace kvc;

namespace {

// Returns the value of the row whose label matches exactly; the "<no row>" text makes a misspelt
// or missing label fail the comparison instead of passing as an empty value.
QString Row(const ExifSummary& e, const char* label) {
    for (const ExifRow& r : ExifRows(e))
        if (r.label == QLatin1String(label))
            return r.value;
    return QStringLiteral("<no row>");
}

} // namespace

TEST(ViewerInfo, TheBitDepthIsTheFiles) {
    // Encodes through Qt's own writer into memory, so each case gets the bytes a file of that
    // format would hold.
    auto encoded = [](const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    QImage colour(8, 8, QImage::Format_RGB32);
    colour.fill(Qt::red);
    // Four bits per pixel on the GIF encoder, read back as 4, where the default options give 8.
    kvc::imaging::SaveOptions gif16;
    gif16.gifBitsPerPixel = 4;
    QImage alpha(8, 8, QImage::Format_ARGB32);
    alpha.fill(QColor(0, 0, 255, 100));
    struct Case {
        const char* what;
        QByteArray file;
        int bits;
    } cases[] = {
        {"palette PNG", encoded(colour.convertToFormat(QImage::Format_Indexed8), "PNG"), 8},
        {"grey JPEG", encoded(colour.convertToFormat(QImage::Format_Grayscale8), "JPEG"), 8},
        {"colour JPEG", encoded(colour, "JPEG"), 24},
        {"PNG with transparency", encoded(alpha, "PNG"), 32},
        {"one-bit PNG", encoded(colour.convertToFormat(QImage::Format_Mono), "PNG"), 1},
        {"16-colour GIF", kvc::imaging::EncodeImage(colour, ".gif", gif16), 4},
        {"256-colour GIF", kvc::imaging::EncodeImage(colour, ".gif", {}), 8},
    };
    for (const Case& c : cases) {
        // The viewer holds every picture as 32-bit pixels: the file says what it was.
        const QImage decoded = QImage::fromData(c.file).convertToFormat(QImage::Format_RGB32);
        // Conversion to RGB32 strips every hint of depth from the decoded image, so the answer
        // must come from the file bytes.
        EXPECT_EQ(FileBitsPerPixel(c.file, decoded), c.bits) << c.what;
    }
}

TEST(ViewerInfo, FileLines) {
    // 4000 x 1000 is 4,000,000 pixels, printed as 4.00MP; the bit depth follows after three
    // spaces, and a depth of 0 drops that part.
    EXPECT_EQ(DimensionLine(4000, 1000, 24), "4000 x 1000 (4.00MP)   24bit");
    EXPECT_EQ(DimensionLine(6000, 4000, 0), "6000 x 4000 (24.00MP)");
    // 1.2 billion pixels: the megapixel count gets a thousands separator, 1,200.00MP.
    EXPECT_EQ(DimensionLine(40000, 30000, 0), "40000 x 30000 (1,200.00MP)");
    // 1263616 bytes / 1024 = 1234 KB exactly, with a separator; zero bytes reads N/A, as does an
    // invalid date.
    EXPECT_EQ(InfoSizeText(1263616), "1,234KB");
    EXPECT_EQ(InfoSizeText(0), "N/A");
    EXPECT_EQ(InfoDateTimeText(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
              "2026-01-02 03:04:05");
    EXPECT_EQ(InfoDateTimeText(QDateTime()), "N/A");
    // Inner NULs become spaces and trailing NULs are dropped.
    EXPECT_EQ(CleanExifText(QByteArray("Canon\0EOS\0\0", 11)), "Canon EOS");
    // At most two decimals and no trailing zeros: 4.0 gives "4", 1/3 gives "0.33".
    for (const auto& [v, text] :
         {std::pair{2.8, "2.8"}, {4.0, "4"}, {1.0 / 3, "0.33"}, {2.8283, "2.83"}, {0.0, "0"}})
        EXPECT_EQ(ShortNumber(v), text) << v;
}

TEST(ViewerInfo, ExifRowsAsTheGridShowsThem) {
    ExifSummary e;
    // All thirteen rows exist even for an empty summary; only their values are blank.
    EXPECT_EQ(ExifRows(e).size(), 13);
    for (const ExifRow& r : ExifRows(e))
        EXPECT_TRUE(r.value.isEmpty()) << r.label.toStdString() << " without EXIF";

    e.make = "Canon";
    e.dateTime = "2024:05:06 07:08:09";
    e.exposureTime = 0.004;
    e.exposureProgram = 3;
    e.exposureBias = -0.33333;
    e.fNumber = 2.8;
    e.maxAperture = 3;
    e.canonCameraSettings = QVector<int>(40, 0);
    e.canonCameraSettings[16] = 17;
    e.flash = 0;
    e.focalLength = 50;
    e.meteringMode = 4;
    // The colons of the date part become dashes; the time keeps its colons.
    EXPECT_EQ(Row(e, "Date/Time"), "2024-05-06 07:08:09");
    // 0.004 s is printed as the fraction 1/250.
    EXPECT_EQ(Row(e, "Exposure Time"), "1/250 sec");
    EXPECT_EQ(Row(e, "Exposure Program"), "Aperture priority");
    EXPECT_EQ(Row(e, "Exposure Bias"), "-0.33 EV");
    EXPECT_EQ(Row(e, "F Number"), "F 2.8");
    // The value 3 gives F 2.83, since the square root of 2 cubed is 2.828.
    EXPECT_EQ(Row(e, "Max Aperture"), "F 2.83");
    // With iso unset, the Canon camera settings (index 16 set here) supply the rating, printed
    // without the ISO prefix.
    EXPECT_EQ(Row(e, "ISO Speed ratings"), "100") << "from the maker note";
    EXPECT_EQ(Row(e, "Flash"), "Flash did not fire");
    EXPECT_EQ(Row(e, "Focal Length"), "50 mm");
    // The leading space is part of the expected text.
    EXPECT_EQ(Row(e, "Metering Mode"), " Multi-spot");

    // An exposure of a second or more is printed as decimal seconds.
    e.exposureTime = 2.5;
    e.iso = 800;
    // 89 sets, in the EXIF flash bits, fired, auto mode and red-eye reduction.
    e.flash = 89;
    EXPECT_EQ(Row(e, "Exposure Time"), "2.5 sec");
    EXPECT_EQ(Row(e, "ISO Speed ratings"), "ISO 800");
    EXPECT_EQ(Row(e, "Flash"), "Flash fired [auto, red eye reduction]");
    e.make = "Nikon";
    e.iso = 0;
    // With another maker the Canon settings are ignored, so an iso of 0 leaves the row empty.
    EXPECT_EQ(Row(e, "ISO Speed ratings"), "") << "the maker note is Canon's";
}

TEST(ViewerInfo, TheViewerZoomsAlongTheSharedLadder) {
    // A 4000 x 1000 picture on a 1600 x 1200 view: best fit 40 %, then 50 % and 60 %.
    const double fit = ZoomLadder::BestFitZoom({1600, 1200}, {0, 0}, {4000, 1000});
    // Width limits the fit: 1600 / 4000 = 40 %, while the height would allow 120 %.
    EXPECT_DOUBLE_EQ(fit, 40);
    EXPECT_DOUBLE_EQ(ZoomLadder::ZoomIn(fit, fit), 50);
    EXPECT_DOUBLE_EQ(ZoomLadder::ZoomIn(50, fit), 60);
    // 320 x 200 would fit at 500 %, but the best fit stops at 100 %.
    EXPECT_DOUBLE_EQ(ZoomLadder::BestFitZoom({1600, 1200}, {0, 0}, {320, 200}), 100);
}

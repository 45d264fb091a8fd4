// The print dialog printing to a PDF file through the same code as to a printer: the page
// count of a divided picture, one page only, the picture where the layout puts it, units and
// the layout kept when the dialog is cancelled.
#include "editor/forms/print_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvc;

namespace {

// Builds a high-resolution printer that writes a Letter PDF to file, so the dialog prints through
// the ordinary printer path. It is returned in a unique_ptr so it lives as long as the dialog that
// is handed a reference to it.
std::unique_ptr<QPrinter> PdfPrinter(const QString& file) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setPageSize(QPageSize(QPageSize::Letter));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0)); // the whole sheet is printable
    return printer;
}

// Runs the pdfinfo tool and reads the number after its "Pages:" line. If the tool is missing, runs
// past ten seconds or prints no such line, the result is -1, so the caller's comparison fails
// rather than the test stopping.
int PdfPages(const QString& file) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished(10000);
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.section(':', 1).trimmed().toInt();
    return -1;
}

// Rasterises the first page with pdftoppm at dpi dots per inch. With -singlefile the PNG is named
// file plus ".page.png" and has no page number in its name. A Letter page at 50 dpi comes out 425
// x 550 pixels, and a failed run gives a null image that the size check catches.
QImage RenderedPage(const QString& file, int dpi) {
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {"-r", QString::number(dpi), "-png", "-singlefile", file, file + ".page"});
    render.waitForFinished(20000);
    return QImage(file + ".page.png").convertToFormat(QImage::Format_RGB32);
}

// The setup step is skipped and Print_Size 0 prints the picture at its own scale. Print_Position 1
// is the cell that the layout test finds at the top-left margin corner.
TProgramSettings PortraitNatural() {
    TProgramSettings s(96);
    s.ShowPrintSetup = false;
    s.Print_Size = 0;
    s.Print_Orientation = 0;
    s.Print_Position = 1;
    return s;
}

} // namespace

// With 1-inch margins a Letter page holds 6.5 x 9 inches, which is 624 x 864 picture pixels at 96
// per inch. The 5000 rows over 864 per page round up to 6 pages. The picture is printed twice,
// once in full and once with only the chosen page.
TEST(PrintWindow, ALongPictureIsDividedIntoPagesAndOnePageCanPrintAlone) {
    QTemporaryDir dir;
    QImage tall(1000, 5000, QImage::Format_RGB32);
    tall.fill(Qt::darkCyan);
    for (const bool currentOnly : {false, true}) {
        TProgramSettings s = PortraitNatural();
        s.Print_DividedbyScreenSize = 1;
        s.Print_CurrentPageOnly = currentOnly;
        const QString file = dir.filePath(currentOnly ? "one.pdf" : "all.pdf");
        auto printer = PdfPrinter(file);
        TPrintWindow dialog(s, tall, 96, 96, *printer);
        ASSERT_EQ(dialog.PageList->count(), 6) << "624 x 864 picture pixels a page";
        EXPECT_EQ(dialog.PageList->itemText(2), "3 / 6");
        dialog.PageList->setCurrentIndex(2);
        ASSERT_TRUE(dialog.PrintNow());
        EXPECT_EQ(PdfPages(file), currentOnly ? 1 : 6);
    }
}

// The 2 x 1 inch picture sits in the 6.5 x 9 inch area inside the margins. Position 5 centres it
// at 1 + (6.5 - 2) / 2 = 3.25 and 1 + (9 - 1) / 2 = 5 inches. Position 9 pushes it to 1 + 6.5 - 2
// = 5.5 and 1 + 9 - 1 = 9.
TEST(PrintWindow, ThePictureLandsWhereTheLayoutPutsIt) {
    QTemporaryDir dir;
    QImage picture(192, 96, QImage::Format_RGB32); // 2 x 1 inches at 96 dots per inch
    picture.fill(Qt::red);
    struct Case {
        int position;
        QPointF topLeftInches; // on the 8.5 x 11 inch page with 1-inch margins
    } cases[] = {{1, {1, 1}}, {5, {3.25, 5}}, {9, {5.5, 9}}};
    for (const Case& c : cases) {
        TProgramSettings s = PortraitNatural();
        s.Print_Position = c.position;
        const QString file = dir.filePath(QStringLiteral("p%1.pdf").arg(c.position));
        auto printer = PdfPrinter(file);
        TPrintWindow dialog(s, picture, 96, 96, *printer);
        ASSERT_TRUE(dialog.PrintNow());
        const QImage page = RenderedPage(file, 50);
        ASSERT_EQ(page.size(), QSize(425, 550));
        // Inches times 50 dpi, truncated; position 5 expects a 100 x 50 box at (162, 250).
        const QRect expected(int(c.topLeftInches.x() * 50), int(c.topLeftInches.y() * 50), 100, 50);
        // The renderer may round a channel by one.
        auto near = [&](const QPoint& p, QRgb colour) {
            const QRgb got = page.pixel(p);
            return std::abs(qRed(got) - qRed(colour)) <= 2 &&
                   std::abs(qGreen(got) - qGreen(colour)) <= 2 &&
                   std::abs(qBlue(got) - qBlue(colour)) <= 2;
        };
        const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
        EXPECT_TRUE(near(expected.center(), red)) << c.position;
        // Points two pixels inside the corners must be red and points three pixels outside must be
        // white, so a shift or scale of more than a few pixels at 50 dpi fails.
        EXPECT_TRUE(near(expected.topLeft() + QPoint(2, 2), red)) << c.position;
        EXPECT_TRUE(near(expected.bottomRight() - QPoint(2, 2), red)) << c.position;
        EXPECT_TRUE(near(expected.topLeft() - QPoint(3, 3), white)) << c.position;
        EXPECT_TRUE(near(expected.bottomRight() + QPoint(3, 3), white)) << c.position;
    }
}

// Switching the unit box from index 0 to 1 turns the 1.00 inch margin into 2.54 and back again.
// Closing with reject() must still write the edited layout into s. Reset afterwards restores
// margins, size and position but keeps the orientation.
TEST(PrintWindow, UnitsConvertAndACancelledDialogKeepsTheLayout) {
    TProgramSettings s = PortraitNatural();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    {
        TPrintWindow dialog(s, QImage(10, 10, QImage::Format_RGB32), 96, 96, printer);
        EXPECT_EQ(dialog.Edit1->text(), "1.00");
        dialog.ComboBox2->setCurrentIndex(1);
        EXPECT_EQ(dialog.Edit1->text(), "2.54");
        EXPECT_EQ(dialog.Edit7->text(), "1.00") << "gamma is no length";
        dialog.ComboBox2->setCurrentIndex(0);
        EXPECT_EQ(dialog.Edit1->text(), "1.00");
        dialog.Edit2->setText("abc"); // not a number: a margin of 0
        EXPECT_EQ(dialog.CurrentLayout().left, 0);
        // Button index 2 is stored as Print_Position 3, and index 4 matches the centre position 5.
        dialog.SpeedButton[2]->setChecked(true);
        dialog.RadLandscape->setChecked(true);
        dialog.ComboBox1->setCurrentIndex(3);
        dialog.Edit5->setText("7.5");
        dialog.reject();
    }
    EXPECT_EQ(s.Print_Position, 3);
    EXPECT_EQ(s.Print_Left, 0);
    EXPECT_EQ(s.Print_Orientation, 1);
    EXPECT_EQ(s.Print_Size, 3);
    // The custom width 7.5 is stored in thousandths, as 7500.
    EXPECT_EQ(s.Print_CustomedWidth, 7500);
    {
        TPrintWindow dialog(s, QImage(10, 10, QImage::Format_RGB32), 96, 96, printer);
        dialog.BntResetClick();
        EXPECT_EQ(dialog.CurrentLayout().left, 1);
        EXPECT_EQ(dialog.CurrentLayout().size, PrintSizeMode::FitToPage);
        EXPECT_EQ(dialog.CurrentLayout().position, 5);
        EXPECT_TRUE(dialog.RadLandscape->isChecked());
    }
    // A stored position outside the grid opens on the centre, not on a corner.
    for (const int stored : {0, 10, -3}) {
        s.Print_Position = stored;
        TPrintWindow dialog(s, QImage(10, 10, QImage::Format_RGB32), 96, 96, printer);
        EXPECT_TRUE(dialog.SpeedButton[4]->isChecked()) << stored;
        EXPECT_EQ(dialog.CurrentLayout().position, 5) << stored;
    }
}

// The width, height, their arrows, units and the aspect box belong to the specified size only.
TEST(PrintWindow, TheSizeFieldsShowOnlyForASpecifiedSize) {
    TProgramSettings s = PortraitNatural();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    TPrintWindow dialog(s, QImage(10, 10, QImage::Format_RGB32), 96, 96, printer);
    // Only direct children of the size group are checked. isHidden is used because the dialog is
    // never shown, which would make isVisible false for every widget.
    QWidget* group = dialog.Edit5->parentWidget();
    for (int mode = 0; mode < 4; ++mode) {
        dialog.ComboBox1->setCurrentIndex(mode);
        QStringList shown;
        for (QWidget* w : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != dialog.ComboBox1 && !w->isHidden())
                shown << (qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                   : w->metaObject()->className());
        if (mode == 3)
            EXPECT_EQ(shown.size(), 11) << "two labels, two fields, four arrows, two units, "
                                           "the aspect box: "
                                        << shown.join('|').toStdString();
        else
            EXPECT_TRUE(shown.isEmpty()) << mode << ": " << shown.join('|').toStdString();
    }
}

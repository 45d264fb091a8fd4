// Printing through a real CUPS queue that writes PDF files (cups-pdf): a capture sent to the
// printer destination goes through the print dialog and comes out as a PDF page with the
// picture where the layout puts it. The test sets up its own queue, starting the CUPS daemon
// when none runs; where no daemon can be reached it skips and says so (the same printing code
// writes PDF files in the editor's unit tests).
#include "pattern_window.h"
#include "program_driver.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace kvc;
using namespace kvc::xtest;

namespace {

bool Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool CupsReachable() {
    return Run(QStringLiteral("lpstat"), {"-r"}) && [] {
        QProcess p;
        p.start(QStringLiteral("lpstat"), {"-r"});
        p.waitForFinished(5000);
        return p.readAllStandardOutput().contains("is running");
    }();
}

// A queue of this test, removed when the object goes.
struct PdfQueue {
    QString name = QStringLiteral("KvcTestPdf%1").arg(getpid());
    bool ready = false;
    QString why;
    PdfQueue() {
        if (QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty()) {
            why = QStringLiteral("CUPS is not installed");
            return;
        }
        if (!CupsReachable() && getuid() == 0) {
            QProcess::startDetached(QStringLiteral("cupsd"), {});
            WaitFor(CupsReachable, 10000);
        }
        if (!CupsReachable()) {
            why = QStringLiteral("no CUPS daemon can be reached");
            return;
        }
        const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        if (!QFile::exists(ppd)) {
            why = QStringLiteral("the cups-pdf driver is not installed");
            return;
        }
        ready = Run(QStringLiteral("lpadmin"), {"-p", name, "-v", "cups-pdf:/", "-E", "-P", ppd}) &&
                Run(QStringLiteral("lpadmin"), {"-d", name});
        if (!ready)
            why = QStringLiteral("the queue could not be set up");
    }
    ~PdfQueue() {
        if (ready)
            Run(QStringLiteral("lpadmin"), {"-x", name});
    }
};

QStringList PdfFiles(const QString& folder) {
    return QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Time);
}

} // namespace

TEST(Printing, ACaptureSentToThePrinterComesOutOfTheQueueAsLaidOut) {
    PdfQueue queue;
    if (!queue.ready)
        GTEST_SKIP() << queue.why.toStdString();
    XServer server("800x600x24");
    ASSERT_TRUE(server.isRunning());
    UseDisplay use(server);
    PatternWindow pattern(QRect(0, 0, 800, 600));
    WriteSettings(server, [](TProgramSettings& s) {
        s.ShowPrintSetup = false;
        s.Print_Size = 1; // fit to page
        s.Print_Position = 1;
        s.Print_Orientation = 0;
        s.Print_Top = s.Print_Left = s.Print_Right = s.Print_Bottem = 1000;
        s.Print_DividedbyScreenSize = 0;
        s.AudioNotification = false;
    });
    const QString outFolder = QDir::homePath() + QStringLiteral("/PDF");
    const QStringList before = PdfFiles(outFolder);

    Running capture(server, kProgram, {"capture", "full", "--dest", "printer"});
    ASSERT_TRUE(WindowShown(server, QString::fromUtf8("列印"), 20000));
    ASSERT_TRUE(XDoTool(server, {"search", "--name", QString::fromUtf8("^列印$"), "windowfocus",
                                 "--sync", "key", "Return"}));
    ASSERT_TRUE(capture.process.waitForFinished(30000));
    EXPECT_EQ(capture.process.exitCode(), 0)
        << capture.process.readAllStandardError().toStdString();

    QString printed;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const QString& f : PdfFiles(outFolder))
                if (!before.contains(f))
                    printed = QDir(outFolder).filePath(f);
            return !printed.isEmpty() && QFileInfo(printed).size() > 0;
        },
        30000))
        << "no PDF from the queue in " << outFolder.toStdString();
    // The file may still be being written: wait until it reads as a whole PDF.
    QByteArray pages;
    EXPECT_TRUE(WaitFor([&] {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {printed});
        info.waitForFinished(10000);
        pages = info.readAllStandardOutput();
        return info.exitCode() == 0 && pages.contains("Pages:");
    }));
    EXPECT_TRUE(QString::fromUtf8(pages).contains(QRegularExpression("Pages:\\s+1\\n")))
        << pages.toStdString();

    // Where the layout puts the picture: 1 inch inside the printable area's top-left corner,
    // the available width filled with the picture's 4:3 proportions.
    QPrinter printer;
    printer.setPrinterName(queue.name);
    printer.setPageOrientation(QPageLayout::Portrait);
    const QRectF area = printer.pageRect(QPrinter::Inch);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {"-r", "50", "-png", "-singlefile", printed, printed + ".page"});
    render.waitForFinished(30000);
    const QImage page = QImage(printed + ".page.png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            if (qRed(c) < 200 || qGreen(c) < 200 || qBlue(c) < 200)
                ink |= QRect(x, y, 1, 1);
        }
    const double width = area.width() - 2;
    EXPECT_NEAR(ink.left(), (area.left() + 1) * 50, 3);
    EXPECT_NEAR(ink.top(), (area.top() + 1) * 50, 3);
    EXPECT_NEAR(ink.width(), width * 50, 3);
    EXPECT_NEAR(ink.height(), width * 0.75 * 50, 3);
    QFile::remove(printed);
    QFile::remove(printed + ".page.png");
}

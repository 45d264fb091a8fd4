/*
 * A print dialog that places a picture on the printer's page by margins, a 3 x 3 position grid, a
 * size mode, gamma, unit, orientation and optional division of a long picture into pages. Each
 * control change calls printpreview, which draws the page scaled into a label. PrintNow paints the
 * same layout onto the QPrinter. Field values live in the settings as thousandths of the chosen
 * unit: LoadSettings fills the fields and SaveSettings reads them back on every close. ready_
 * turns off redraws while many fields change at once. A 500 ms timer brings the printer dialog
 * forward when the program is reactivated.
 */
#include "print_window.h"

#include "base/ui_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <cmath>

namespace kvc {
namespace {

QString TwoDecimals(double v) {
    // Two fixed decimals: 1 gives "1.00" and 2.546 gives "2.55".
    return QString::number(v, 'f', 2);
}

// A length or factor as typed; `fallback` when it is not a number.
double ValueOf(const QLineEdit* edit, double fallback) {
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    return ok ? v : fallback;
}

QLabel* Label(QWidget* parent, const QString& text, const QRect& at) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(at);
    return label;
}

// A label before its field keeps its right edge and grows to the left, as far as the group's
// edge allows, to hold a text longer than the one it was placed for (another language's).
QLabel* LabelBefore(QWidget* parent, const QString& text, QRect at) {
    // For example, a field at (62, 20, 20, 20) has its right edge at 81. A 30 px text moves the
    // left edge to 52, and the label never starts left of 2.
    const int need = QFontMetrics(parent->font()).size(Qt::TextShowMnemonic, text).width();
    if (need > at.width())
        at.setLeft(std::max(2, at.right() + 1 - need));
    return Label(parent, text, at);
}

} // namespace

TPrintWindow::TPrintWindow(TProgramSettings& settings, QImage picture, int dpiX, int dpiY,
                           QPrinter& printer, QWidget* parent)
    : QDialog(parent), settings_(settings), picture_(std::move(picture)), dpiX_(dpiX), dpiY_(dpiY),
      printer_(printer) {
    setWindowTitle(tr("列印"));
    setFixedSize(677, 327);
    // The timer only runs once LoadSettings starts it.
    PrinterDialogChecker.setInterval(500);
    connect(&PrinterDialogChecker, &QTimer::timeout, this, &TPrintWindow::CheckPrinterDialog);
    // The controls must exist before LoadSettings fills them.
    buildControls();
    LoadSettings();
}

TPrintWindow::~TPrintWindow() = default;

void TPrintWindow::buildControls() {
    auto edit = [this](QWidget* parent, const QRect& at, double step, const char* name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(at);
        // The up-down buttons: steps of `step`, never below 0, two decimals.
        auto stepBy = [this, e, step](int sign) {
            // A non-number counts as 0, and a step down never goes below 0: "0.005" stepped down
            // by 0.01 gives "0.00".
            e->setText(TwoDecimals(std::max(0.0, ValueOf(e, 0) + sign * step)));
        };
        for (int i = 0; i < 2; ++i) {
            auto* b = new QToolButton(parent);
            b->setArrowType(i == 0 ? Qt::UpArrow : Qt::DownArrow);
            // Each button is half the field's height, up on top and down below, just right of the
            // field.
            b->setGeometry(at.right() + 1, at.top() + i * at.height() / 2, 14, at.height() / 2);
            connect(b, &QToolButton::clicked, this, [stepBy, i] { stepBy(i == 0 ? 1 : -1); });
        }
        // Every keystroke asks for a redraw. printpreview ignores the request while ready_ is
        // false.
        connect(e, &QLineEdit::textChanged, this, &TPrintWindow::printpreview);
        return e;
    };

    GroupBox1 = new QGroupBox(tr(" 頁邊距 (英吋) "), this);
    GroupBox1->setGeometry(8, 4, 210, 104);
    LabelBefore(GroupBox1, tr("上"), QRect(62, 20, 20, 20));
    Edit1 = edit(GroupBox1, QRect(82, 20, 50, 22), 0.01, "Edit1");
    LabelBefore(GroupBox1, tr("左"), QRect(8, 46, 20, 20));
    Edit2 = edit(GroupBox1, QRect(26, 46, 50, 22), 0.01, "Edit2");
    LabelBefore(GroupBox1, tr("右"), QRect(116, 46, 20, 20));
    Edit3 = edit(GroupBox1, QRect(134, 46, 50, 22), 0.01, "Edit3");
    LabelBefore(GroupBox1, tr("下"), QRect(62, 74, 20, 20));
    Edit4 = edit(GroupBox1, QRect(82, 74, 50, 22), 0.01, "Edit4");

    auto* position = new QGroupBox(tr(" 位置"), this);
    position->setGeometry(224, 4, 104, 104);
    for (int i = 0; i < 9; ++i) {
        SpeedButton[i] = new QPushButton(position);
        SpeedButton[i]->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        SpeedButton[i]->setCheckable(true);
        // Auto-exclusive makes the nine buttons one choice within their group. Only the button
        // turned on redraws, so each switch redraws once.
        SpeedButton[i]->setAutoExclusive(true);
        // Column i % 3, row i / 3: index 4 is the centre, and the stored position is i + 1.
        SpeedButton[i]->setGeometry(10 + (i % 3) * 29, 18 + (i / 3) * 27, 26, 24);
        connect(SpeedButton[i], &QPushButton::toggled, this, [this](bool on) {
            if (on)
                printpreview();
        });
    }

    auto* size = new QGroupBox(tr(" 大小"), this);
    size->setGeometry(8, 112, 210, 112);
    ComboBox1 = new QComboBox(size);
    ComboBox1->addItems({tr("標準"), tr("適合頁面"), tr("拉伸至整頁"), tr("指定大小")});
    ComboBox1->setGeometry(10, 20, 190, 24);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TPrintWindow::sizeModeChanged);
    unitLabels_[0] = Label(size, tr("英吋"), QRect(160, 46, 40, 20));
    Label(size, tr(" 寬度:"), QRect(8, 46, 48, 20));
    Edit5 = edit(size, QRect(58, 46, 60, 22), 0.01, "Edit5");
    Label(size, tr(" 高度:"), QRect(8, 70, 48, 20));
    Edit6 = edit(size, QRect(58, 70, 60, 22), 0.01, "Edit6");
    unitLabels_[1] = Label(size, tr("英吋"), QRect(160, 70, 40, 20));
    ChkAspectRatio = new QCheckBox(tr("保持長寬比"), size);
    ChkAspectRatio->setGeometry(10, 94, 190, 16);
    // Everything of the group but the mode list serves the specified size only.
    for (QWidget* w : size->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != ComboBox1)
            specifiedSizeControls_.push_back(w);
    connect(ChkAspectRatio, &QCheckBox::toggled, this, &TPrintWindow::printpreview);

    auto* gamma = new QGroupBox(tr(" 灰度校正"), this);
    gamma->setGeometry(224, 112, 104, 56);
    LabelBefore(gamma, tr("值:"), QRect(8, 22, 24, 20));
    Edit7 = edit(gamma, QRect(32, 22, 50, 22), 0.1, "Edit7");

    auto* unit = new QGroupBox(tr(" 度量單位"), this);
    unit->setGeometry(224, 170, 104, 54);
    LabelBefore(unit, tr("單位:"), QRect(6, 22, 34, 20));
    ComboBox2 = new QComboBox(unit);
    ComboBox2->addItems({tr("英吋"), tr("厘米")});
    ComboBox2->setGeometry(40, 20, 58, 24);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TPrintWindow::unitChanged);

    auto* orientation = new QGroupBox(tr("定位"), this);
    orientation->setGeometry(8, 226, 210, 44);
    RadLandscape = new QRadioButton(tr("風景"), orientation);
    RadLandscape->setGeometry(10, 18, 90, 20);
    RadPortrait = new QRadioButton(tr("人像"), orientation);
    RadPortrait->setGeometry(104, 18, 90, 20);
    connect(RadPortrait, &QRadioButton::toggled, this, &TPrintWindow::printpreview);

    auto* longDocument = new QGroupBox(tr("長文檔"), this);
    longDocument->setGeometry(8, 272, 320, 50);
    Label(longDocument, tr("自動分頁:"), QRect(6, 20, 60, 22));
    Print_DividedbyScreenSize = new QComboBox(longDocument);
    Print_DividedbyScreenSize->addItems({tr("(不分頁)"), tr("垂直"), tr("水平")});
    Print_DividedbyScreenSize->setGeometry(64, 18, 72, 24);
    connect(Print_DividedbyScreenSize, &QComboBox::currentIndexChanged, this,
            &TPrintWindow::printpreview);
    // These controls are shown only when a division is chosen. The check box sits on the dialog
    // itself, not in the group.
    pageControls_[0] = Label(longDocument, tr("頁:"), QRect(140, 20, 20, 22));
    BntPrevious = new QPushButton(QStringLiteral("<"), longDocument);
    BntPrevious->setToolTip(tr("前一頁"));
    BntPrevious->setGeometry(158, 18, 20, 24);
    PageList = new QComboBox(longDocument);
    PageList->setGeometry(180, 18, 68, 24);
    BntNext = new QPushButton(QStringLiteral(">"), longDocument);
    BntNext->setToolTip(tr("後一頁"));
    BntNext->setGeometry(250, 18, 20, 24);
    ChkCurrentPage = new QCheckBox(tr("僅列印現用頁"), this);
    ChkCurrentPage->setGeometry(336, 296, 120, 22);
    pageControls_[1] = BntPrevious;
    pageControls_[2] = PageList;
    pageControls_[3] = BntNext;
    pageControls_[4] = ChkCurrentPage;
    connect(PageList, &QComboBox::currentIndexChanged, this, &TPrintWindow::printpreview);
    connect(BntPrevious, &QPushButton::clicked, this,
            [this] { PageList->setCurrentIndex(std::max(0, PageList->currentIndex() - 1)); });
    connect(BntNext, &QPushButton::clicked, this, [this] {
        PageList->setCurrentIndex(std::min(PageList->count() - 1, PageList->currentIndex() + 1));
    });

    auto* preview = new QGroupBox(tr(" 預覽"), this);
    preview->setGeometry(334, 4, 336, 286);
    ImageEnView1 = new QLabel(preview);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    ImageEnView1->setGeometry(13, 16, 309, 264);

    BntPrint = new QPushButton(tr("列印"), this);
    BntPrint->setObjectName(QStringLiteral("BntPrint"));
    BntPrint->setGeometry(458, 294, 50, 26);
    BntPrint->setDefault(true); // Enter prints
    connect(BntPrint, &QPushButton::clicked, this, &TPrintWindow::PrintNow);
    auto* cancel = new QPushButton(tr("取消"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->setGeometry(510, 294, 50, 26);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* setup = new QPushButton(tr("列印設定"), this);
    setup->setObjectName(QStringLiteral("BntSetup"));
    setup->setGeometry(562, 294, 62, 26);
    connect(setup, &QPushButton::clicked, this, [this] {
        RunPrinterDialog();
        printpreview();
    });
    auto* reset = new QPushButton(tr("重置"), this);
    reset->setObjectName(QStringLiteral("BntReset"));
    reset->setGeometry(626, 294, 44, 26);
    connect(reset, &QPushButton::clicked, this, &TPrintWindow::BntResetClick);
}

double TPrintWindow::unitDivisor() const {
    // The divisor turns typed centimetres into inches, and inches pass through unchanged.
    return unit_ == 1 ? 2.54 : 1;
}

void TPrintWindow::LoadSettings() {
    // With ready_ off, none of the setText or setChecked calls below redraws. One redraw happens
    // at the end.
    ready_ = false;
    const TProgramSettings& s = settings_;
    unit_ = s.Print_Unit == 1 ? 1 : 0;
    ComboBox2->setCurrentIndex(unit_);
    // This is called by hand because setCurrentIndex emits nothing when the index is unchanged.
    // With ready_ off it converts no fields and only sets unit_ and the unit texts.
    unitChanged(unit_);
    const std::pair<QLineEdit*, int> values[] = {{Edit1, s.Print_Top},
                                                 {Edit2, s.Print_Left},
                                                 {Edit3, s.Print_Right},
                                                 {Edit4, s.Print_Bottem},
                                                 {Edit5, s.Print_CustomedWidth},
                                                 {Edit6, s.Print_CustomedHeight},
                                                 {Edit7, s.Print_GammaCorrection}};
    // The stored numbers are in the stored unit, which was restored above: 1000 becomes "1.00".
    for (const auto& [e, v] : values)
        e->setText(TwoDecimals(v / 1000.0));
    ChkAspectRatio->setChecked(s.Print_AspectRatio);
    // A stored position outside the grid means the centre.
    SpeedButton[s.Print_Position >= 1 && s.Print_Position <= 9 ? s.Print_Position - 1 : 4]
        ->setChecked(true);
    (s.Print_Orientation == 0 ? RadPortrait : RadLandscape)->setChecked(true);
    Print_DividedbyScreenSize->setCurrentIndex(s.Print_DividedbyScreenSize >= 0 &&
                                                       s.Print_DividedbyScreenSize <= 2
                                                   ? s.Print_DividedbyScreenSize
                                                   : 0);
    ComboBox1->setCurrentIndex(s.Print_Size >= 0 && s.Print_Size <= 3 ? s.Print_Size : 0);
    ChkCurrentPage->setChecked(s.Print_CurrentPageOnly);
    // This is called by hand because the restored mode may equal the current index, which emits
    // nothing.
    sizeModeChanged();
    ready_ = true;
    printpreview();
    PrinterDialogChecker.start();
}

bool TPrintWindow::RunPrinterDialog() {
    QPrintDialog dialog(&printer_, this);
    // exec blocks here but keeps running the event loop, so the timer still fires and sees this
    // flag.
    printerDialogOpen_ = true;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    printerDialogOpen_ = false;
    return accepted;
}

void TPrintWindow::CheckPrinterDialog() {
    // Coming back to the program while the printer dialog is open brings that dialog forward,
    // so it is never left behind the print window or another program's windows.
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    // It acts only on the change from inactive to active, so the dialog is raised once per return
    // and not every 500 ms.
    if (printerDialogOpen_ && active && !wasActive_)
        RaiseModalDialog();
    wasActive_ = active;
}

void TPrintWindow::SaveSettings() {
    TProgramSettings& s = settings_;
    auto stored = [](const QLineEdit* e, double fallback) {
        // Thousandths, rounded: "2.54" becomes 2540, and a non-number stores the fallback times
        // 1000.
        return int(std::lround(ValueOf(e, fallback) * 1000));
    };
    s.Print_Top = stored(Edit1, 0);
    s.Print_Left = stored(Edit2, 0);
    s.Print_Right = stored(Edit3, 0);
    s.Print_Bottem = stored(Edit4, 0);
    s.Print_CustomedWidth = stored(Edit5, 1);
    s.Print_CustomedHeight = stored(Edit6, 1);
    s.Print_GammaCorrection = stored(Edit7, 1);
    s.Print_AspectRatio = ChkAspectRatio->isChecked();
    // When no button is checked, the stored position is left as it was.
    for (int i = 0; i < 9; ++i)
        if (SpeedButton[i]->isChecked()) {
            s.Print_Position = i + 1;
            break;
        }
    s.Print_DividedbyScreenSize = Print_DividedbyScreenSize->currentIndex();
    s.Print_Size = ComboBox1->currentIndex();
    s.Print_Unit = unit_;
    s.Print_Orientation = RadPortrait->isChecked() ? 0 : 1;
    s.Print_CurrentPageOnly = ChkCurrentPage->isChecked();
}

void TPrintWindow::done(int result) {
    SaveSettings(); // printed or cancelled, the layout is kept
    QDialog::done(result);
}

void TPrintWindow::unitChanged(int index) {
    const int unit = index == 1 ? 1 : 0;
    // Fields are converted only on a real change while ready_ is on. LoadSettings and
    // BntResetClick fill the fields already in the target unit.
    if (ready_ && unit != unit_) {
        // The second factor is 1/2.54: 1.00 inch becomes "2.54" cm, and 2.54 cm becomes "1.00"
        // inch.
        const double factor = unit == 1 ? 2.54 : 0.3937007874015748;
        const bool was = ready_;
        // ready_ is off so the six setText calls do not each redraw. The single redraw is at the
        // end of this method.
        ready_ = false;
        for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
            e->setText(TwoDecimals(ValueOf(e, 0) * factor));
        ready_ = was;
    }
    unit_ = unit;
    GroupBox1->setTitle(unit_ == 1 ? QStringLiteral(" ") + tr("頁邊距") + QStringLiteral(" (cm) ")
                                   : tr(" 頁邊距 (英吋) "));
    for (QLabel* l : unitLabels_)
        l->setText(unit_ == 1 ? QStringLiteral("cm") : tr("英吋"));
    printpreview();
}

void TPrintWindow::sizeModeChanged() {
    // Index 3 is the specified size, the only mode that needs width, height and aspect.
    const bool specified = ComboBox1->currentIndex() == 3;
    for (QWidget* w : specifiedSizeControls_)
        w->setVisible(specified);
    printpreview();
}

PrintLayout TPrintWindow::CurrentLayout() const {
    PrintLayout l;
    // Every length becomes inches, so 2.54 cm gives 1.0.
    const double t = unitDivisor();
    l.top = ValueOf(Edit1, 0) / t;
    l.left = ValueOf(Edit2, 0) / t;
    l.right = ValueOf(Edit3, 0) / t;
    l.bottom = ValueOf(Edit4, 0) / t;
    l.width = ValueOf(Edit5, 1) / t;
    l.height = ValueOf(Edit6, 1) / t;
    l.gamma = ValueOf(Edit7, 1);
    // If no button is checked, position keeps the PrintLayout default.
    for (int i = 0; i < 9; ++i)
        if (SpeedButton[i]->isChecked())
            l.position = i + 1;
    // An empty list's index of -1 is clamped to 0.
    l.size = static_cast<PrintSizeMode>(std::max(0, ComboBox1->currentIndex()));
    l.keepAspect = ChkAspectRatio->isChecked();
    l.division = static_cast<PageDivision>(std::max(0, Print_DividedbyScreenSize->currentIndex()));
    return l;
}

void TPrintWindow::applyOrientation() {
    // Orientation must be set before Page() reads the page rectangle, which depends on it.
    printer_.setPageOrientation(RadPortrait->isChecked() ? QPageLayout::Portrait
                                                         : QPageLayout::Landscape);
}

PrinterPage TPrintWindow::Page() const {
    const QRect page = printer_.pageRect(QPrinter::DevicePixel).toRect();
    // A printer reporting no resolution is treated as 300 dpi.
    const int dpi = printer_.resolution() > 0 ? printer_.resolution() : 300;
    return {page.width(), page.height(), dpi, dpi};
}

void TPrintWindow::rebuildPageList() {
    const PrintLayout layout = CurrentLayout();
    const bool divided = layout.division != PageDivision::None;
    for (QWidget* w : pageControls_)
        w->setVisible(divided);
    // Without division the picture is a single page.
    const int count =
        divided ? PageCount(layout.division, picture_.size(),
                            DivisionPageSize(Page(), {picture_.size(), dpiX_, dpiY_}, layout))
                : 1;
    const int chosen = PageList->currentIndex();
    // The blocker stops clear and addItem from reaching printpreview through currentIndexChanged,
    // which would rebuild this list again from inside itself.
    const QSignalBlocker quiet(PageList);
    PageList->clear();
    for (int k = 1; k <= count; ++k)
        PageList->addItem(QStringLiteral("%1 / %2").arg(k).arg(count));
    // The chosen page is kept while it still exists; otherwise the first page is shown.
    PageList->setCurrentIndex(chosen >= 0 && chosen < count ? chosen : 0);
}

QImage TPrintWindow::sourceFor(int page) const {
    const PrintLayout layout = CurrentLayout();
    if (layout.division == PageDivision::None)
        return picture_;
    const QSize pageSize = DivisionPageSize(Page(), {picture_.size(), dpiX_, dpiY_}, layout);
    // Page numbers passed to PageSlice start at 1.
    return picture_.copy(PageSlice(layout.division, page, picture_.size(), pageSize));
}

void TPrintWindow::printpreview() {
    if (!ready_)
        return;
    try {
        applyOrientation();
        rebuildPageList();
        PrintLayout layout = CurrentLayout();
        // The list index starts at 0 and page numbers at 1.
        const QImage source = sourceFor(PageList->currentIndex() + 1);
        // With keep aspect on, the specified width and height shrink to a box of the source's
        // proportions.
        if (layout.size == PrintSizeMode::Specified && layout.keepAspect) {
            const QSizeF box = KeepAspectRatio({layout.width, layout.height}, source.size());
            layout.width = box.width();
            layout.height = box.height();
        }
        const PrinterPage page = Page();
        const QSize view = ImageEnView1->size();
        // s is preview pixels per printer pixel, fitting the page into the label with 5 px to
        // spare. For a 309 x 264 label and a 2400 x 3300 page, height gives 259/33 ≈ 7.85 and
        // width 304/24 ≈ 12.67. The smaller over 100 gives s ≈ 0.0785 and a 188 x 259 preview.
        const double s = std::min((view.height() - 5) / (page.height / 100.0),
                                  (view.width() - 5) / (page.width / 100.0)) /
                         100;
        preview_ = QImage(std::max(1, int(page.width * s)), std::max(1, int(page.height * s)),
                          QImage::Format_RGB32);
        preview_.fill(Qt::white);
        PrinterPage scaled = page;
        scaled.width = preview_.width();
        scaled.height = preview_.height();
        // DPI shrinks by the same factor, so inch-based placement lands on preview pixels: 600 dpi
        // becomes 47.
        scaled.dpiX = std::max(1, int(std::lround(page.dpiX * s)));
        scaled.dpiY = std::max(1, int(std::lround(page.dpiY * s)));
        {
            QPainter p(&preview_);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(PrintedRectDevice(scaled, {source.size(), dpiX_, dpiY_}, layout)),
                        ApplyGamma(source, layout.gamma));
        }
        ImageEnView1->setPixmap(QPixmap::fromImage(preview_));
    } catch (...) {
    }
}

bool TPrintWindow::PrintNow() {
    // When ShowPrintSetup is on, the printer dialog comes first, and cancelling it prints nothing.
    if (settings_.ShowPrintSetup && !RunPrinterDialog())
        return false;
    // The button stays disabled while printing and is enabled again on each failure path.
    BntPrint->setEnabled(false);
    try {
        PrintLayout layout = CurrentLayout();
        applyOrientation();
        printer_.setDocName(tr("Korvelant Capture 正在列印 ..."));
        const PrinterPage page = Page();
        // The lambda changes `layout` itself, captured by reference, so the next draw uses the
        // fitted size.
        auto keepAspect = [&](const QImage& part) {
            if (layout.size == PrintSizeMode::Specified && layout.keepAspect) {
                const QSizeF box = KeepAspectRatio({layout.width, layout.height}, part.size());
                layout.width = box.width();
                layout.height = box.height();
            }
        };
        QPainter painter;
        // If painting cannot start on the printer, nothing is printed and the dialog stays open.
        if (!painter.begin(&printer_)) {
            BntPrint->setEnabled(true);
            return false;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        auto draw = [&](const QImage& part) {
            painter.drawImage(QRectF(PrintedRectDevice(page, {part.size(), dpiX_, dpiY_}, layout)),
                              ApplyGamma(part, layout.gamma));
        };
        keepAspect(picture_);
        if (layout.division == PageDivision::None) {
            draw(picture_);
        } else {
            const QSize pageSize = DivisionPageSize(page, {picture_.size(), dpiX_, dpiY_}, layout);
            const int count = PageCount(layout.division, picture_.size(), pageSize);
            const bool currentOnly = ChkCurrentPage->isChecked();
            const int chosen = PageList->currentIndex() + 1;
            for (int k = 1; k <= count; ++k) {
                if (currentOnly && k != chosen)
                    continue;
                const QImage slice =
                    picture_.copy(PageSlice(layout.division, k, picture_.size(), pageSize));
                keepAspect(slice);
                draw(slice);
                // A new page goes between pages, never after the last one. With current page only
                // there is a single page and no break.
                if (!currentOnly && k < count)
                    printer_.newPage();
            }
        }
        painter.end();
    } catch (...) {
        BntPrint->setEnabled(true);
        return false;
    }
    // accept reaches done, which saves the layout.
    accept();
    return true;
}

void TPrintWindow::BntResetClick() {
    // The defaults are 1-unit margins, a 6 x 4 specified size, gamma 1, inches, centre position,
    // fit to page (index 1), no division and landscape.
    ready_ = false;
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4})
        e->setText(QStringLiteral("1.00"));
    Edit5->setText(QStringLiteral("6.00"));
    Edit6->setText(QStringLiteral("4.00"));
    Edit7->setText(QStringLiteral("1.00"));
    unit_ = 0;
    ComboBox2->setCurrentIndex(0);
    // This is called by hand because the index may already be 0. With ready_ off the fields set
    // above are not converted.
    unitChanged(0);
    SpeedButton[4]->setChecked(true);
    ComboBox1->setCurrentIndex(1);
    Print_DividedbyScreenSize->setCurrentIndex(0);
    RadLandscape->setChecked(true);
    ChkCurrentPage->setChecked(false);
    sizeModeChanged();
    ready_ = true;
    printpreview();
}

} // namespace kvc

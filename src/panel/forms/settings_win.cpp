/*
 * Builds and runs the settings dialog. The Build* methods each lay out one group box, LoadControls
 * copies host_.settings into the controls, and BntOKClick checks the template and output folder,
 * writes the controls back through StoreValues and asks the host to save. host_ also gives the
 * platform's abilities and optional callbacks, each checked before it is called, that apply a
 * changed setting elsewhere. Hotkeys are edited in hotkeys_ and written back only when one
 * differs; opening a hotkey field releases the system's hotkeys, and done registers them again
 * after the window has closed, accepted or not.
 */
#include "settings_win.h"

#include "base/colour.h"
#include "base/system_helpers.h"
#include "base/texts.h"
#include "base/ui_helpers.h"
#include "hotkey_win.h"
#include "imaging/codecs/codec.h"
#include "panel/file_template_win.h"
#include "panel/panel_art.h"
#include "panel/settings_rules.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace kvc {

namespace {

// Only an editable list accepts typed text.
QComboBox* List(QWidget* parent, const QStringList& items, bool editable = false) {
    auto* box = new QComboBox(parent);
    box->addItems(items);
    box->setEditable(editable);
    return box;
}

// A list of numbers that also takes any number typed: what is typed is what counts, never
// completed to an entry of the list ("5" is not "50").
QComboBox* NumberList(QWidget* parent, const QStringList& items) {
    QComboBox* box = List(parent, items, true);
    box->setCompleter(nullptr);
    return box;
}

QGroupBox* Group(QWidget* parent, const QString& title) {
    return new QGroupBox(title, parent);
}

} // namespace

// focusOutputFolder gives the output folder field the focus on the first show.
TSettingsWin::TSettingsWin(SettingsWinHost& host, bool focusOutputFolder, QWidget* parent)
    : QDialog(parent), host_(host), focusOutputFolder_(focusOutputFolder) {
    setWindowTitle(tr("設定"));
    // BuildUi must come first: LoadControls writes into the widgets it creates.
    BuildUi();
    LoadControls();
}

// =================================================================== layout

void TSettingsWin::BuildUi() {
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(BuildCaptureGroup());
    left->addWidget(BuildHotkeyGroup());
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(BuildDpiGroup());
    right->addWidget(BuildFileNameGroup());
    right->addWidget(BuildAutoSaveGroup());
    right->addWidget(BuildMagnifierGroup());
    right->addWidget(BuildEditorGroup());
    right->addStretch();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    QHBoxLayout* buttons = OkCancelRow(this, BntOK, BntCancel);
    // OK does not accept directly: BntOKClick may refuse and keep the dialog open.
    connect(BntOK, &QPushButton::clicked, this, &TSettingsWin::BntOKClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    // A dialog border: the window keeps its size (larger only where the fonts need the room).
    setFixedSize(QSize(723, 515).expandedTo(minimumSizeHint()));
}

QWidget* TSettingsWin::BuildCaptureGroup() {
    QGroupBox* g = Group(this, tr("擷取"));
    auto* grid = new QGridLayout(g);
    // The text names the desktop the program runs on, not the one it was first written for.
    RunWhenWinStarts =
        new QCheckBox(ReplacePlaceholders(tr("在 %1% 啟動時運行"), platform::DesktopName()), g);
    ChkMinimizeAtStartUp = new QCheckBox(tr("安靜啟動 (最小化到系統工具列)"), g);
    ChkDisplayMouseCursor = new QCheckBox(tr("擷取的圖像中內含滑鼠"), g);
    int row = 0;
    // Each box spans all three columns of its row.
    for (QCheckBox* box : {RunWhenWinStarts, ChkMinimizeAtStartUp, ChkDisplayMouseCursor})
        grid->addWidget(box, row++, 0, 1, 3);

    DelayBeforeCapture = new QSpinBox(g);
    // 0 to 600 seconds.
    DelayBeforeCapture->setRange(0, 600);
    grid->addWidget(new QLabel(tr("擷取前延時 :"), g), row, 0);
    grid->addWidget(DelayBeforeCapture, row, 1);
    grid->addWidget(new QLabel(tr("秒"), g), row++, 2);

    CloseButtonList = List(g, {tr("離開程式"), tr("最小化到系統圖列區")});
    grid->addWidget(new QLabel(tr("按鈕 \"X\" 是用於 :"), g), row, 0);
    grid->addWidget(CloseButtonList, row++, 1, 1, 2);
    DropToFullScreenViewer = List(g, {tr("編輯"), tr("全螢幕")});
    grid->addWidget(new QLabel(tr("將檔案拖放到擷取面板時 :"), g), row, 0);
    grid->addWidget(DropToFullScreenViewer, row++, 1, 1, 2);

    grid->addWidget(new QLabel(tr("擷取面板上的按鈕 :"), g), row, 0);
    auto* tools = new QHBoxLayout;
    ChkIncludeMagnifier = new QCheckBox(g);
    ChkIncludePicker = new QCheckBox(g);
    // The icons beside the two boxes toggle them too.
    auto iconToggle = [this, g](QCheckBox* box, PanelIcon icon, const QString& name) {
        auto* image = new QLabel(g);
        image->setObjectName(name);
        image->setPixmap(MakePanelIcon(icon).pixmap(18, 18));
        image->setCursor(Qt::PointingHandCursor);
        image->installEventFilter(this);
        // The label carries its check box in a dynamic property, where eventFilter finds it on a
        // left-button release.
        image->setProperty("toggles", QVariant::fromValue<QObject*>(box));
        return image;
    };
    tools->addWidget(ChkIncludeMagnifier);
    tools->addWidget(iconToggle(ChkIncludeMagnifier, PanelIcon::Magnifier, "Image1"));
    tools->addWidget(ChkIncludePicker);
    tools->addWidget(iconToggle(ChkIncludePicker, PanelIcon::Picker, "Image2"));
    tools->addStretch();
    grid->addLayout(tools, row++, 1, 1, 2);
    ChkAudioNotification = new QCheckBox(tr("聲音提示"), g);
    grid->addWidget(ChkAudioNotification, row++, 0, 1, 3);
    return g;
}

QWidget* TSettingsWin::BuildHotkeyGroup() {
    QGroupBox* g = Group(this, tr("快捷鍵"));
    auto* grid = new QGridLayout(g);
    grid->addWidget(new QLabel(tr("功能"), g), 0, 0);
    grid->addWidget(new QLabel(tr("快捷鍵"), g), 0, 1);
    // Row n holds hotkey n, numbered from 1 below the header row 0; its field is KeyS[n - 1].
    for (int n = 1; n <= kHotkeyCount; ++n) {
        grid->addWidget(new QLabel(HotkeySettingsLabel(n), g), n, 0);
        QLabel* field = KeyS[n - 1] = new QLabel(g);
        field->setObjectName(QStringLiteral("KeyS%1").arg(n));
        field->setAutoFillBackground(true);
        field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        QPalette p = field->palette();
        p.setColor(QPalette::Window, Qt::white);
        field->setPalette(p);
        field->setCursor(Qt::PointingHandCursor);
        // The "hotkey" property gives eventFilter the number of the hotkey clicked.
        field->setProperty("hotkey", n);
        field->installEventFilter(this);
        grid->addWidget(field, n, 1);
    }
    // A desktop that binds its shortcuts itself: the keys are set there, to the command line.
    if (!host_.platform.hotkeys) {
        // The fields stay visible but disabled, so they get no clicks and KeySClick is never
        // reached; the note takes the row after the last hotkey.
        for (QLabel* field : KeyS)
            field->setEnabled(false);
        auto* note = new QLabel(DesktopShortcutsNote(), g);
        note->setObjectName(QStringLiteral("DesktopShortcutsNote"));
        note->setWordWrap(true);
        note->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(note, kHotkeyCount + 1, 0, 1, 2);
    }
    return g;
}

QString TSettingsWin::DesktopShortcutsNote() {
    return tr("此桌面不讓程式註冊全域快捷鍵：請在桌面自己的快捷鍵設定中指定，"
              "例如將按鍵綁定到命令 korvelant-capture capture rect（其他擷取：active、"
              "window、freehand、full、scroll）。");
}

QWidget* TSettingsWin::BuildDpiGroup() {
    QGroupBox* g = Group(this, QStringLiteral("DPI"));
    auto* row = new QHBoxLayout(g);
    DPIList = List(g, {tr("和螢幕相同的 DPI"), tr("自定義")});
    // Editable, so a DPI outside the list can be typed; DpiFromText turns the text into the stored
    // number.
    DPIValue = NumberList(g, {"96", "120", "150", "200", "250", "300", "350", "400", "500", "600"});
    row->addWidget(DPIList);
    row->addWidget(DPIValue);
    row->addStretch();
    // DpiListChanged shows the value list only for the custom entry, index 1.
    connect(DPIList, &QComboBox::currentIndexChanged, this, &TSettingsWin::DpiListChanged);
    return g;
}

QWidget* TSettingsWin::BuildFileNameGroup() {
    QGroupBox* g = Group(this, tr("檔案名"));
    auto* grid = new QGridLayout(g);
    // No fixed items: ReloadTemplateItems fills it from the settings' template list, and the text
    // in its edit field is the template that is stored.
    FilenameTemplate = List(g, {}, true);
    FilenameHelp = new QToolButton(g);
    FilenameHelp->setText(QStringLiteral("?"));
    FilenameHelp->setToolTip(tr("幫助"));
    BntTemplateList = new QToolButton(g);
    BntTemplateList->setText(QStringLiteral("..."));
    BntTemplateList->setToolTip(tr("編輯模版列表"));
    grid->addWidget(new QLabel(tr("檔案名稱模版 :"), g), 0, 0);
    grid->addWidget(FilenameTemplate, 0, 1);
    grid->addWidget(FilenameHelp, 0, 2);
    grid->addWidget(BntTemplateList, 0, 3);
    SNLabel = new QLabel(tr("# 始於 :"), g);
    SNEdit = new QSpinBox(g);
    SNEdit->setRange(1, INT_MAX); // the stored counter may have run past the arrows' 30000
    SNReset = new QPushButton(tr("重置"), g);
    SNReset->setToolTip(tr("重置 # 到 1"));
    auto* serial = new QHBoxLayout;
    serial->addWidget(SNEdit);
    serial->addWidget(SNReset);
    serial->addStretch();
    grid->addWidget(SNLabel, 1, 0);
    grid->addLayout(serial, 1, 1, 1, 3);
    connect(FilenameTemplate, &QComboBox::editTextChanged, this, &TSettingsWin::TemplateChanged);
    // textChanged rather than valueChanged, so the reset button follows the text as it is typed.
    connect(SNEdit, &QSpinBox::textChanged, this, &TSettingsWin::SerialChanged);
    // Setting the value to 1 changes the text, which runs SerialChanged again.
    connect(SNReset, &QPushButton::clicked, this, [this] { SNEdit->setValue(1); });
    connect(FilenameHelp, &QToolButton::clicked, this, &TSettingsWin::FilenameHelpClick);
    connect(BntTemplateList, &QToolButton::clicked, this, &TSettingsWin::BntTemplateListClick);
    return g;
}

QWidget* TSettingsWin::BuildAutoSaveGroup() {
    QGroupBox* g = Group(this, tr("自動保存"));
    auto* grid = new QGridLayout(g);
    OutputFolder = new QLineEdit(g);
    BntOutputFolder = new QToolButton(g);
    BntOutputFolder->setText(QStringLiteral("..."));
    BntOutputFolder->setToolTip(tr("選擇輸出資料夾"));
    grid->addWidget(new QLabel(tr("輸出資料夾 :"), g), 0, 0);
    grid->addWidget(OutputFolder, 0, 1, 1, 3);
    grid->addWidget(BntOutputFolder, 0, 4);
    // The index into OutputFormatNames is the stored format number; OutputFormatChanged picks
    // which of the three option lists shows.
    OutputFormat = List(g, imaging::OutputFormatNames());
    Label15 = new QLabel(g);
    // GIF colours and PNG depth are stored as the chosen index; JPEG quality is editable and
    // stored from its text.
    GifQualityList = List(g, {"4", "8", "16", "32", "64", "128", "256"});
    JpegQualityList = NumberList(g, {"30", "40", "50", "60", "70", "80", "90", "100"});
    PngQualityList = List(g, {"256", "16M"});
    grid->addWidget(new QLabel(tr("輸出格式 :"), g), 1, 0);
    grid->addWidget(OutputFormat, 1, 1);
    grid->addWidget(Label15, 1, 2);
    auto* options = new QHBoxLayout;
    for (QComboBox* list : {GifQualityList, JpegQualityList, PngQualityList})
        options->addWidget(list);
    grid->addLayout(options, 1, 3, 1, 2);
    AutoOutputOpen = new QCheckBox(tr("擷取的圖像保存後打開輸出的資料夾"), g);
    grid->addWidget(AutoOutputOpen, 2, 0, 1, 5);
    connect(OutputFormat, &QComboBox::currentIndexChanged, this,
            &TSettingsWin::OutputFormatChanged);
    connect(BntOutputFolder, &QToolButton::clicked, this, &TSettingsWin::BntOutputFolderClick);
    return g;
}

QWidget* TSettingsWin::BuildMagnifierGroup() {
    QGroupBox* g = Group(this, tr("螢幕放大鏡"));
    auto* row = new QHBoxLayout(g);
    // The three magnifier lists are stored as their indexes, so the order of each list's items is
    // what the stored numbers mean.
    MagnifierRatio = List(g, {"1.5", "2.0", "2.5", "3.0"});
    MagnifierSize =
        List(g, {"100", "150", "200", "300", "400", "500", "550", "600", "650", tr("全螢幕")});
    MagnifierShape = List(g, {tr("矩形"), tr("圓角矩形"), tr("圓形")});
    ChkSmooth = new QCheckBox(tr("平滑"), g);
    row->addWidget(new QLabel(tr("縮放:"), g));
    row->addWidget(MagnifierRatio);
    row->addWidget(new QLabel(tr("大小:"), g));
    row->addWidget(MagnifierSize);
    row->addWidget(new QLabel(tr("形狀:"), g));
    row->addWidget(MagnifierShape);
    row->addWidget(ChkSmooth);
    return g;
}

QWidget* TSettingsWin::BuildEditorGroup() {
    QGroupBox* g = Group(this, tr("編輯"));
    auto* grid = new QGridLayout(g);
    EditorBackgroundColor = new QToolButton(g);
    EditorBackgroundColor->setToolTip(tr("背景顏色"));
    EditorBackgroundColor->setFixedSize(40, 20);
    MouseWheelZoomList = List(g, {tr("放大 / 縮小"), tr("向上滾動 / 向下滾動")});
    AutoCloseEditor = new QCheckBox(tr("擷取的圖像保存後關閉 Korvelant 編輯器"), g);
    grid->addWidget(EditorBackgroundColor, 0, 0);
    grid->addWidget(new QLabel(tr("滑鼠滾輪 :"), g), 0, 1);
    grid->addWidget(MouseWheelZoomList, 0, 2);
    grid->addWidget(AutoCloseEditor, 1, 0, 1, 3);
    connect(EditorBackgroundColor, &QToolButton::clicked, this, [this] {
        // A cancelled colour dialog returns an invalid colour and leaves swatch_ as it was.
        const QColor chosen = QColorDialog::getColor(swatch_, this, tr("背景顏色"));
        if (chosen.isValid())
            SetSwatch(chosen);
    });
    return g;
}

// =================================================================== loading

void TSettingsWin::LoadControls() {
    // A reference: the default template list set below goes into the host's settings at once.
    TProgramSettings& s = host_.settings;
    // The user's autostart folder is made when missing, so the box needs only its place.
    RunWhenWinStarts->setEnabled(!GetStartupFolder(host_.platform, 1).isEmpty() ||
                                 QFileInfo(GetStartupFolder(host_.platform, 2)).isDir());
    // The box starts from the shortcut on disk, not from a stored setting; StoreValues checks the
    // disk again.
    RunWhenWinStarts->setChecked(StartupShortcutExists(host_.platform));
    // Both flags start clear on each load; done reads them to decide whether to register the
    // hotkeys again.
    hotkeysChanged_ = hotkeysUnregistered_ = false;
    ChkMinimizeAtStartUp->setChecked(s.MinimizeAtStartUp);
    ChkDisplayMouseCursor->setChecked(s.DisplayMouseCursor);
    DelayBeforeCapture->setValue(s.DelayBeforeCapture);
    // Two-entry lists stand for a bool: here index 1 means true, while MouseWheelZoom below uses
    // index 0 for true.
    CloseButtonList->setCurrentIndex(s.CloseButtonOnly ? 1 : 0);
    DropToFullScreenViewer->setCurrentIndex(s.DropToFullScreenViewer ? 1 : 0);
    ChkIncludeMagnifier->setChecked(s.IncludeMagnifier);
    ChkIncludePicker->setChecked(s.IncludePicker);
    ChkAudioNotification->setChecked(s.AudioNotification);
    DPIList->setCurrentIndex(s.UseScreenDPI ? 0 : 1);
    DPIValue->setEditText(QString::number(s.DPI));
    // An empty list gets the default templates, stored as CR LF text before the box is filled from
    // it.
    if (s.TemplateList.trimmed().isEmpty())
        s.TemplateList = TemplateListText(DefaultTemplateLines());
    // The items come first, since ReloadTemplateItems keeps the text the box shows; the stored
    // template is then put in the edit field.
    ReloadTemplateItems();
    FilenameTemplate->setEditText(s.FilenameTemplate);
    // Values below 1 show as 1, the spin box's minimum.
    SNEdit->setValue(std::max(1, s.AutoSerial));
    OutputFolder->setText(s.AutoOutputFolder);
    // Stored numbers are brought into the lists' range before selecting.
    OutputFormat->setCurrentIndex(AutoOutputFormatInRange(s.AutoOutputFormat));
    AutoOutputOpen->setChecked(s.AutoOutputOpen);
    GifQualityList->setCurrentIndex(AutoGifColorInRange(s.AutoGIFColor));
    JpegQualityList->setEditText(QString::number(s.AutoJPEGQuality));
    PngQualityList->setCurrentIndex(s.AutoPNG16M ? 1 : 0);
    MagnifierRatio->setCurrentIndex(s.MagnifierRatio);
    MagnifierSize->setCurrentIndex(s.MagnifierSize);
    MagnifierShape->setCurrentIndex(s.MagnifierShape);
    ChkSmooth->setChecked(s.SmoothMagnifier);
    SetSwatch(ColorToQColor(s.EditorBackgroundColor));
    MouseWheelZoomList->setCurrentIndex(s.MouseWheelZoom ? 0 : 1);
    AutoCloseEditor->setChecked(s.AutoCloseEditor);
    for (int n = 1; n <= kHotkeyCount; ++n)
        hotkeys_[n - 1] = HotkeyOf(s, n);
    // Called directly because a control set to the value it already had, such as DPIList staying
    // at index 0, emits no change signal, and the controls that depend on it would keep their
    // first visibility.
    TemplateChanged();
    OutputFormatChanged();
    DpiListChanged();
    RenderHotkeyFields();
}

void TSettingsWin::ReloadTemplateItems() {
    // Refilling clears the edit text, so it is saved and put back; signals are blocked so
    // TemplateChanged does not run on the emptied box.
    const QString text = FilenameTemplate->currentText();
    FilenameTemplate->blockSignals(true);
    FilenameTemplate->clear();
    FilenameTemplate->addItems(TemplateLines(host_.settings.TemplateList));
    FilenameTemplate->setEditText(text);
    FilenameTemplate->blockSignals(false);
}

void TSettingsWin::SetSwatch(const QColor& colour) {
    // swatch_ is the colour StoreValues compares and saves; the style sheet only paints it on the
    // button.
    swatch_ = colour;
    EditorBackgroundColor->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid gray; }")
            .arg(colour.name()));
}

// =================================================================== visibility rules

void TSettingsWin::TemplateChanged() {
    // The serial-number controls show only when SerialControlsVisible accepts the template text;
    // SerialChanged then decides on the reset button.
    const bool serial = SerialControlsVisible(FilenameTemplate->currentText());
    SNLabel->setVisible(serial);
    SNEdit->setVisible(serial);
    SerialChanged();
}

void TSettingsWin::SerialChanged() {
    SNReset->setVisible(SerialResetVisible(FilenameTemplate->currentText(), SNEdit->text()));
}

void TSettingsWin::OutputFormatChanged() {
    const int format = OutputFormat->currentIndex();
    // FormatOptionOf gives one option kind per format: the label shows only with an option, and at
    // most one of the three lists, the one matching it.
    const FormatOption option = FormatOptionOf(format);
    Label15->setText(FormatOptionLabel(format));
    Label15->setVisible(option != FormatOption::None);
    GifQualityList->setVisible(option == FormatOption::GifColours);
    JpegQualityList->setVisible(option == FormatOption::JpegQuality);
    PngQualityList->setVisible(option == FormatOption::PngDepth);
}

void TSettingsWin::DpiListChanged() {
    DPIValue->setVisible(DPIList->currentIndex() == 1);
}

void TSettingsWin::RenderHotkeyFields() {
    for (int n = 1; n <= kHotkeyCount; ++n) {
        const Hotkey h = hotkeys_[n - 1];
        QLabel* field = KeyS[n - 1];
        // Set hotkeys (key not 0) are drawn bold and blue; empty ones plain and black.
        field->setText(HotkeyText(h.mask, h.key));
        QFont f = field->font();
        f.setBold(h.key != 0);
        field->setFont(f);
        QPalette p = field->palette();
        p.setColor(QPalette::WindowText, h.key != 0 ? Qt::blue : Qt::black);
        field->setPalette(p);
    }
}

// =================================================================== buttons

void TSettingsWin::KeySClick(int n) {
    // The system's hotkeys are let go before the recorder opens; hotkeysUnregistered_ makes done
    // register them again even when nothing changed.
    if (host_.unregisterHotkeys)
        host_.unregisterHotkeys();
    hotkeysUnregistered_ = true;
    // The recorder starts from the edited value, not the stored one, and gets the platform's
    // keyboard grab, which may be null.
    THotkeyWin dialog(hotkeys_[n - 1], host_.platform.keyboardGrab.get(), this);
    dialog.exec();
    // Only OK changes the field; Cancel, Esc and the window's close leave it.
    if (dialog.accepted()) {
        hotkeys_[n - 1] = dialog.hotkey();
        RenderHotkeyFields();
    }
}

void TSettingsWin::BntTemplateListClick() {
    TFileTemplateWin dialog(host_.settings.TemplateList, this);
    // The fixed-size dialog is centred on the monitor rectangle, e.g. for 0,0 1920x1080 the centre
    // (959, 539) minus the dialog's centre (170, 158) puts its corner at (789, 381).
    if (host_.centreOn.isValid())
        dialog.move(host_.centreOn.center() - dialog.rect().center());
    // Cancel leaves the list as it was, whatever was edited meanwhile.
    if (dialog.exec() == QDialog::Accepted && dialog.changed()) {
        // The list goes into the settings at once, before OK; ReloadTemplateItems refills the box
        // and keeps the text being edited.
        host_.settings.TemplateList = dialog.templateList();
        ReloadTemplateItems();
    }
}

void TSettingsWin::BntOutputFolderClick() {
    const QString current = OutputFolder->text().trimmed();
    // A folder that does not exist is replaced by an empty start, leaving the dialog's default.
    const QString start = QFileInfo(current).isDir() ? current : QString();
    QFileDialog dialog(this, tr("選取資料夾"), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The toolkit's own dialog: the desktop's may show neither the title nor the text.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::FileName, tr("輸出資料夾"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = dialog.selectedFiles().constFirst();
    // The chosen folder passes through IncludeBackslash, as StoreValues does with a typed one.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        OutputFolder->setText(IncludeBackslash(folder));
}

void TSettingsWin::FilenameHelpClick() {
    QMessageBox::information(this, texts::ProgramTitle(), FilenameTemplateHelp());
}

bool TSettingsWin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Left-button releases on a hotkey field open the recorder for that number; on an icon
        // label they toggle its check box; anything else falls through.
        if (const QVariant n = watched->property("hotkey"); n.isValid()) {
            KeySClick(n.toInt());
            return true;
        }
        if (auto* box = qobject_cast<QCheckBox*>(watched->property("toggles").value<QObject*>())) {
            box->toggle();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSettingsWin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (host_.centreOn.isValid())
        move(host_.centreOn.center() - rect().center());
    if (focusOutputFolder_) {
        // Cleared so the focus moves only on the first show; the zero-delay timer runs after the
        // show event has been handled.
        focusOutputFolder_ = false;
        QTimer::singleShot(0, this, [this] {
            activateWindow();
            OutputFolder->setFocus();
        });
    }
}

// =================================================================== confirmation

bool TSettingsWin::CheckTemplate() {
    if (IsValidFilenameTemplate(FilenameTemplate->currentText()))
        return true;
    QMessageBox::information(this, texts::ProgramTitle(), tr("名稱模版是空的或無效的!"));
    FilenameTemplate->setFocus();
    return false;
}

bool TSettingsWin::CheckOutputFolder() {
    const QString folder = OutputFolder->text().trimmed();
    // An empty folder passes; StoreValues deals with it.
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return true;
    const auto answer = QMessageBox::question(
        this, texts::ProgramTitle(),
        ReplacePlaceholders(tr("輸出資料夾 \"%1%\" 不存在。\n\n你要建立它嗎？"), folder),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok) {
        OutputFolder->setFocus();
        return false;
    }
    // mkpath also makes the missing parents; success is judged by the folder existing afterwards.
    QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        QMessageBox::critical(this, texts::ProgramTitle(), tr("建立資料夾失敗!"));
        OutputFolder->setFocus();
        return false;
    }
    return true;
}

void TSettingsWin::StoreValues() {
    TProgramSettings& s = host_.settings;
    const QString folder = OutputFolder->text().trimmed();
    // A typed folder is normalised in the field and read back for AutoOutputFolder below; with no
    // folder and a capture destination of 3, the host's switchDestinationToEditor runs.
    if (!folder.isEmpty())
        OutputFolder->setText(IncludeBackslash(folder));
    else if (s.CaptureDestination == 3 && host_.switchDestinationToEditor)
        host_.switchDestinationToEditor();

    s.FilenameTemplate = FilenameTemplate->currentText().trimmed();
    // Serial, JPEG quality, delay and DPI come from the controls' text through their own parsers,
    // so typed values count.
    s.AutoSerial = SerialFromText(SNEdit->text());
    s.AutoOutputFolder = OutputFolder->text().trimmed();
    s.AutoOutputFormat = AutoOutputFormatInRange(OutputFormat->currentIndex());
    s.AutoOutputOpen = AutoOutputOpen->isChecked();
    s.AutoJPEGQuality = JpegQualityFromText(JpegQualityList->currentText());
    s.AutoGIFColor = AutoGifColorInRange(GifQualityList->currentIndex());
    s.AutoPNG16M = PngQualityList->currentIndex() == 1;

    // The shortcut changes only when the box differs from the disk: checking creates it at startup
    // path 1 with -Silent, unchecking removes the startup shortcuts.
    if (RunWhenWinStarts->isChecked() != StartupShortcutExists(host_.platform)) {
        if (RunWhenWinStarts->isChecked())
            CreateShellLink(host_.platform, host_.programPath,
                            StartupShortcutPath(host_.platform, 1), {QStringLiteral("-Silent")},
                            texts::ProgramTitle());
        else
            RemoveStartupShortcuts(host_.platform);
    }

    s.MinimizeAtStartUp = ChkMinimizeAtStartUp->isChecked();
    s.DisplayMouseCursor = ChkDisplayMouseCursor->isChecked();
    s.DropToFullScreenViewer = DropToFullScreenViewer->currentIndex() == 1;
    s.AudioNotification = ChkAudioNotification->isChecked();
    s.MouseWheelZoom = MouseWheelZoomList->currentIndex() == 0;
    s.AutoCloseEditor = AutoCloseEditor->isChecked();
    s.DelayBeforeCapture = DelayFromText(DelayBeforeCapture->text());

    // Settings with effects elsewhere call their host callback only when the value changed, and
    // only when the host gave one.
    if (const TColor colour = RgbToColor(swatch_.rgb()); colour != s.EditorBackgroundColor) {
        s.EditorBackgroundColor = colour;
        if (host_.applyEditorBackground)
            host_.applyEditorBackground();
    }
    if (const bool closeMinimizes = CloseButtonList->currentIndex() == 1;
        closeMinimizes != s.CloseButtonOnly) {
        s.CloseButtonOnly = closeMinimizes;
        if (host_.applyCloseButtonRole)
            host_.applyCloseButtonRole();
    }
    // A change to either panel button lays out the panel once.
    if (ChkIncludeMagnifier->isChecked() != s.IncludeMagnifier ||
        ChkIncludePicker->isChecked() != s.IncludePicker) {
        s.IncludeMagnifier = ChkIncludeMagnifier->isChecked();
        s.IncludePicker = ChkIncludePicker->isChecked();
        if (host_.layoutPanelButtons)
            host_.layoutPanelButtons();
    }

    s.SmoothMagnifier = ChkSmooth->isChecked();
    s.MagnifierRatio = MagnifierRatio->currentIndex();
    s.MagnifierSize = MagnifierSize->currentIndex();
    s.MagnifierShape = MagnifierShape->currentIndex();
    s.UseScreenDPI = DPIList->currentIndex() == 0;
    // The DPI value is stored from the list even when the screen's DPI is chosen; host_.screenDpi
    // goes to the parser with it.
    s.DPI = DpiFromText(DPIValue->currentText(), host_.screenDpi);

    // hotkeysChanged_ becomes true when any edited hotkey differs from the stored one; then all of
    // them are written, not only the changed ones.
    for (int n = 1; n <= kHotkeyCount; ++n)
        if (hotkeys_[n - 1] != HotkeyOf(s, n))
            hotkeysChanged_ = true;
    if (hotkeysChanged_)
        for (int n = 1; n <= kHotkeyCount; ++n)
            SetHotkey(s, n, hotkeys_[n - 1]);
}

void TSettingsWin::BntOKClick() {
    // A failed check leaves the dialog open with the focus on the field to correct, and nothing is
    // stored.
    if (!CheckTemplate() || !CheckOutputFolder())
        return;
    StoreValues();
    if (host_.saveSettings)
        host_.saveSettings();
    accept();
}

void TSettingsWin::done(int result) {
    // Decided before done: the flag is cleared, and a host without registerHotkeys is never asked.
    const bool reRegister = (hotkeysChanged_ || hotkeysUnregistered_) && host_.registerHotkeys;
    hotkeysUnregistered_ = false;
    QDialog::done(result);
    // Closed either way: the system gets the hotkeys back when they were let go or changed. The
    // window is gone first, so that a report of combinations held elsewhere is not opened
    // beneath it, where it would hold the program without being seen.
    if (reRegister)
        host_.registerHotkeys(true);
}

} // namespace kvc

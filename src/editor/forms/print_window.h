#pragma once
// The print dialog: margins, the position on the page, the size mode, the orientation, gamma,
// inches or centimetres and the division of long pictures into pages, with a live preview of
// the page. Every layout value persists in the settings, printed or cancelled.

#include "base/settings/program_settings.h"
#include "output/print_layout.h"

#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QTimer>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace kvc {

inline QString NoPrinterMessage() {
    return QCoreApplication::translate("kvc::TPrintWindow", "找不到印表機 !");
}

class TPrintWindow : public QDialog {
    Q_OBJECT
public:
    // `picture` with its resolution (dots per inch; 0 or 1 when it has none) is printed on
    // `printer`.
    TPrintWindow(TProgramSettings& settings, QImage picture, int dpiX, int dpiY, QPrinter& printer,
                 QWidget* parent = nullptr);
    ~TPrintWindow() override;

    // The layout the controls describe, in inches.
    PrintLayout CurrentLayout() const;
    PrinterPage Page() const;
    // Prints as the Print button does (after the setup dialog when the settings ask for it);
    // false when nothing was printed.
    bool PrintNow();
    void printpreview();
    void BntResetClick();

    QLineEdit* Edit1 = nullptr; // top
    QLineEdit* Edit2 = nullptr; // left
    QLineEdit* Edit3 = nullptr; // right
    QLineEdit* Edit4 = nullptr; // bottom
    QLineEdit* Edit5 = nullptr; // specified width
    QLineEdit* Edit6 = nullptr; // specified height
    QLineEdit* Edit7 = nullptr; // gamma
    QPushButton* SpeedButton[9] = {};
    QComboBox* ComboBox1 = nullptr; // size mode
    QComboBox* ComboBox2 = nullptr; // unit
    QComboBox* Print_DividedbyScreenSize = nullptr;
    QComboBox* PageList = nullptr;
    QCheckBox* ChkAspectRatio = nullptr;
    QCheckBox* ChkCurrentPage = nullptr;
    QRadioButton* RadLandscape = nullptr;
    QRadioButton* RadPortrait = nullptr;
    QPushButton* BntPrint = nullptr;
    QPushButton* BntPrevious = nullptr;
    QPushButton* BntNext = nullptr;

protected:
    void done(int result) override;

private:
    void buildControls();
    void LoadSettings();
    void SaveSettings();
    void unitChanged(int index);
    void sizeModeChanged();
    void rebuildPageList();
    // The picture of the page being laid out: a slice with division on, else the whole.
    QImage sourceFor(int page) const;
    void applyOrientation();
    double unitDivisor() const;
    // The system's printer dialog, with the checker watching that it stays in front.
    bool RunPrinterDialog();
    void CheckPrinterDialog();

    TProgramSettings& settings_;
    QImage picture_;
    int dpiX_, dpiY_;
    QPrinter& printer_;
    bool ready_ = false;
    int unit_ = 0;
    QImage preview_;
    QLabel* ImageEnView1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* unitLabels_[2] = {};
    QWidget* pageControls_[5] = {};
    std::vector<QWidget*> specifiedSizeControls_;
    QTimer PrinterDialogChecker;
    bool printerDialogOpen_ = false;
    bool wasActive_ = true;
};

} // namespace kvc

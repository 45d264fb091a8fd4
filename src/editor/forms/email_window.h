#pragma once
// The e-mail dialog: the picture (or its selection) as an attachment in a chosen format and
// quality, its encoded size and a preview, a proposed file name, and Send, which hands the
// attachment to the user's mail program.

#include "base/settings/program_settings.h"
#include "output/email_attachment.h"
#include "platform/platform.h"

#include <QDialog>
#include <QScrollArea>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvc {

// The attachment's preview: the wheel scrolls 100 pixels (it never zooms), a picture larger than
// the view is dragged with the hand, and the view takes the keyboard when the pointer is over it.
class EmailPreview : public QScrollArea {
public:
    explicit EmailPreview(QWidget* parent);
    void setPicture(const QImage& picture);
    static constexpr int kWheelStep = 100;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool fits() const;
    void showHand(bool held);

    QLabel* picture_ = nullptr;
    QPoint dragFrom_;
    QPoint scrollFrom_;
    bool dragging_ = false;
};

class TEmailWindow : public QDialog {
    Q_OBJECT
public:
    // Attachments are written to `settingsFolder` + "Email/" and handed to `shell`.
    TEmailWindow(TProgramSettings& settings, QImage picture, int dpi, const QString& settingsFolder,
                 platform::Shell& shell, QWidget* parent = nullptr);

    QByteArray attachment() const { return attachment_; }
    // Send: writes the attachment and hands it over; false when it stopped before the hand-over
    // (a message said why) or the hand-over failed (an error box said why).
    bool BntSendClick();
    // The error a hand-over ended with, in a window that blocks nothing: it may come long after
    // this window is gone, while anything else is on the screen.
    static void ShowMailError(int code);

    QComboBox* FormatList = nullptr;
    QComboBox* QualityList = nullptr;
    QComboBox* GifQualityList = nullptr;
    QComboBox* PngQualityList = nullptr;
    QLineEdit* Filename = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Filesize = nullptr;
    QLabel* ImageEnView1 = nullptr; // the picture inside `Preview`
    EmailPreview* Preview = nullptr;
    QPushButton* BntSend = nullptr;

protected:
    void done(int result) override;

private:
    void formatChanged();
    void encode();
    AttachmentOptions options() const;

    TProgramSettings& settings_;
    QImage picture_;
    int dpi_;
    QString folder_;
    platform::Shell& shell_;
    QByteArray attachment_;
    bool ready_ = false;
};

} // namespace kvc

#pragma once
// The caption input box: the free text of one capture's caption.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kvc {

class TMyMultilineInput : public QDialog {
    Q_OBJECT
public:
    explicit TMyMultilineInput(QWidget* parent = nullptr);

    // The memo's text with its lines separated by CR LF.
    QString text() const;
    QPushButton* BntOK = nullptr;
    QPushButton* BntCancel = nullptr;
    QPushButton* BntOptions = nullptr;

Q_SIGNALS:
    // The options button: the caption settings open over the box.
    void optionsRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* CaptionText = nullptr;
};

// Client size of the box.
constexpr int kMultilineInputWidth = 550;
constexpr int kMultilineInputHeight = 250;

} // namespace kvc

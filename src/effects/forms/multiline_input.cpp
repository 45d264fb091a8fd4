/*
 * Builds the caption input dialog: a fixed-size box with a plain-text memo and three buttons. OK
 * accepts, Cancel rejects, and Options only emits optionsRequested, leaving the dialog open. An
 * event filter on the memo handles Ctrl+A and Ctrl+D itself, and text() hands the memo's lines
 * back separated by CR LF.
 */
#include "multiline_input.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace kvc {

TMyMultilineInput::TMyMultilineInput(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("題注"));
    setFixedSize(kMultilineInputWidth, kMultilineInputHeight);
    auto* label = new QLabel(tr("輸入此次擷取的說明 :"), this);
    label->setGeometry(12, 10, 526, 20);
    CaptionText = new QPlainTextEdit(this);
    CaptionText->setObjectName(QStringLiteral("CaptionText"));
    CaptionText->setGeometry(12, 34, 526, 166);
    CaptionText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CaptionText->installEventFilter(this);
    BntOptions = new QPushButton(tr("選項"), this);
    BntOptions->setObjectName(QStringLiteral("BntOptions"));
    BntOptions->setGeometry(12, 210, 100, 28);
    BntOK = new QPushButton(tr("增加題注"), this);
    BntOK->setObjectName(QStringLiteral("BntOK"));
    BntOK->setGeometry(328, 210, 100, 28);
    BntCancel = new QPushButton(tr("取消"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    BntCancel->setGeometry(438, 210, 100, 28);
    // With no button auto-default, a focused button is never made the dialog's default, so the
    // dialog does not turn Return into a button press.
    BntOK->setAutoDefault(false);
    BntCancel->setAutoDefault(false);
    BntOptions->setAutoDefault(false);
    connect(BntOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BntOptions, &QPushButton::clicked, this, &TMyMultilineInput::optionsRequested);
    // Focus starts in the memo, so typing goes into the caption at once.
    CaptionText->setFocus();
}

QString TMyMultilineInput::text() const {
    // The memo separates lines with LF alone, so "a\nb" comes back as "a\r\nb"; an empty memo
    // gives an empty string.
    return CaptionText->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
}

bool TMyMultilineInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CaptionText && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must equal Control exactly, so Ctrl+Shift+A or Ctrl+Alt+D pass on to the
        // memo's own handling.
        if (key->modifiers() == Qt::ControlModifier &&
            (key->key() == Qt::Key_A || key->key() == Qt::Key_D)) {
            if (key->key() == Qt::Key_A) {
                CaptionText->selectAll();
            } else {
                // The selection goes; the caret stays where it is.
                QTextCursor cursor = CaptionText->textCursor();
                cursor.clearSelection();
                CaptionText->setTextCursor(cursor);
            }
            return true; // nothing else comes of the key
        }
    }
    // Every other event takes the base class's route unchanged.
    return QDialog::eventFilter(watched, event);
}

} // namespace kvc

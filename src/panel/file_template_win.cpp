/*
 * Converts the stored template list between its CR LF text and a list of lines, and runs the
 * dialog that edits those lines in a list widget. The constructor fills the list from the text and
 * wires each button to add, editSelected, removeSelected or moveSelected. updateButtons keeps the
 * buttons' enabled state in step with the current row. Each step that alters the list sets
 * changed_, and templateList() turns the widget's items back into text only when asked.
 */
#include "file_template_win.h"

#include <QInputDialog>
#include <QLineEdit>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

namespace kvc {

// Splits on LF only and then drops CR from each kept line, so "a\r\nb\r\n" gives ["a", "b"]. Lines
// that are empty or blank after trimming are skipped, including the empty piece after the last CR
// LF, but the kept lines themselves are not trimmed.
QStringList TemplateLines(const QString& templateList) {
    QStringList lines;
    for (const QString& line : templateList.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << QString(line).remove(QLatin1Char('\r'));
    return lines;
}

// Every line gets CR LF, the last one included, so ["a", "b"] gives "a\r\nb\r\n", which
// TemplateLines reads back as the same two lines; an empty list gives an empty string.
QString TemplateListText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

TFileTemplateWin::TFileTemplateWin(const QString& templateList, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("檔案名稱模版清單"));
    setFixedSize(341, 317);
    List = new QListWidget(this);
    List->setGeometry(10, 10, 230, 200);
    List->addItems(TemplateLines(templateList));
    // Only a non-empty list gets a current row; with none, the updateButtons call at the end
    // disables edit, remove and both moves.
    if (List->count() > 0)
        List->setCurrentRow(0);
    auto button = [this](const QString& caption, int y) {
        auto* b = new QPushButton(caption, this);
        b->setGeometry(250, y, 80, 26);
        return b;
    };
    BntAdd = button(tr("加入"), 10);
    BntEdit = button(tr("編輯"), 42);
    BntRemove = button(tr("移除"), 74);
    BntExUp = button(tr("上移"), 116);
    BntExDn = button(tr("下移"), 148);
    auto* ok = button(tr("確定"), 250);
    auto* cancel = button(tr("取消"), 282);
    ok->setDefault(true);
    auto* hint = new QLabel(tr("提示:") + QStringLiteral("\n") + tr("#  - 表示貫列阿拉伯序數字 ") +
                                QStringLiteral("\n") + tr("$Y - 年,     $M - 月,     $D - 日") +
                                QStringLiteral("\n") + tr("$H - 時,      $N - 分,     $S - 秒"),
                            this);
    hint->setGeometry(10, 216, 235, 96);
    // Whatever the input box returns is passed on; add ignores text that is blank after trimming,
    // so an empty answer changes nothing.
    connect(BntAdd, &QPushButton::clicked, this,
            [this] { add(ask(tr("加入"), tr("新增名稱模版:"), QString())); });
    // Shared by the Edit button and a double click on an item; with no current item, nothing is
    // asked.
    auto edit = [this] {
        if (List->currentItem())
            editSelected(ask(tr("編輯"), tr("變更名稱模版:"), List->currentItem()->text()));
    };
    connect(BntEdit, &QPushButton::clicked, this, edit);
    connect(List, &QListWidget::itemDoubleClicked, this, edit);
    connect(BntRemove, &QPushButton::clicked, this, &TFileTemplateWin::removeSelected);
    connect(BntExUp, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(BntExDn, &QPushButton::clicked, this, [this] { moveSelected(1); });
    // Each change of the current row, including those made by setCurrentRow in add and
    // moveSelected, re-enables the buttons for the new row.
    connect(List, &QListWidget::currentRowChanged, this, &TFileTemplateWin::updateButtons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

QString TFileTemplateWin::ask(const QString& title, const QString& prompt, const QString& preset) {
    return QInputDialog::getText(this, title, prompt, QLineEdit::Normal, preset);
}

QString TFileTemplateWin::templateList() const {
    QStringList lines;
    for (int i = 0; i < List->count(); ++i)
        lines << List->item(i)->text();
    return TemplateListText(lines);
}

void TFileTemplateWin::add(const QString& text) {
    if (text.trimmed().isEmpty())
        return;
    // The stored item is trimmed, unlike the lines read by TemplateLines.
    List->addItem(text.trimmed());
    List->setCurrentRow(List->count() - 1);
    List->scrollToItem(List->currentItem());
    changed_ = true;
}

void TFileTemplateWin::editSelected(const QString& text) {
    if (!List->currentItem() || text.trimmed().isEmpty())
        return;
    List->currentItem()->setText(text.trimmed());
    changed_ = true;
}

void TFileTemplateWin::removeSelected() {
    const int row = List->currentRow();
    if (row < 0)
        return;
    // takeItem only detaches the item from the list, so it is deleted here.
    delete List->takeItem(row);
    // The item that took its place, or the new last one.
    if (List->count() > 0)
        List->setCurrentRow(std::min(row, List->count() - 1));
    changed_ = true;
    // Called directly because the row number can stay the same after a removal (removing row 1 of
    // 3 leaves row 1 current), and then currentRowChanged does not fire although the list is
    // shorter.
    updateButtons();
}

void TFileTemplateWin::moveSelected(int by) {
    // by is -1 for up and 1 for down; a move past either end is ignored, e.g. row 0 with by -1
    // gives to -1.
    const int row = List->currentRow(), to = row + by;
    if (row < 0 || to < 0 || to >= List->count())
        return;
    // The same item object is taken out and put back, so its text moves with it.
    QListWidgetItem* item = List->takeItem(row);
    List->insertItem(to, item);
    List->setCurrentRow(to);
    changed_ = true;
}

void TFileTemplateWin::updateButtons() {
    const int row = List->currentRow();
    BntEdit->setEnabled(row >= 0);
    BntRemove->setEnabled(row >= 0);
    BntExUp->setEnabled(row > 0);
    // Down needs a row below the current one: with 3 items, row 2 disables it.
    BntExDn->setEnabled(row >= 0 && row < List->count() - 1);
}

} // namespace kvc

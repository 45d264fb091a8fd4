#pragma once
// The list of file-name templates the user keeps: add, edit, remove and reorder.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace kvc {

// The templates of the settings' text, one a line (lines end with CR LF); and back.
QStringList TemplateLines(const QString& templateList);
QString TemplateListText(const QStringList& lines);

class TFileTemplateWin : public QDialog {
    Q_OBJECT
public:
    TFileTemplateWin(const QString& templateList, QWidget* parent = nullptr);
    // The edited list as the settings store it; only meaningful when changed().
    QString templateList() const;
    bool changed() const { return changed_; }

    QListWidget* List = nullptr;
    QPushButton *BntAdd = nullptr, *BntEdit = nullptr, *BntRemove = nullptr;
    QPushButton *BntExUp = nullptr, *BntExDn = nullptr;

    // The steps of the buttons; `text` is what the input box returned.
    void add(const QString& text);
    void editSelected(const QString& text);
    void removeSelected();
    void moveSelected(int by);

private:
    void updateButtons();
    QString ask(const QString& title, const QString& prompt, const QString& preset);
    bool changed_ = false;
};

} // namespace kvc

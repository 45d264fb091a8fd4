#include "file_dialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

namespace kvc {
namespace {

// Kinds and icons of the files listed, from their names only.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override {
        if (info.isDir() || !info.isFile())
            return QFileIconProvider::icon(info.isDir() ? Folder : File);
        const QMimeType type = mimeOf(info);
        const QIcon themed = QIcon::fromTheme(type.iconName());
        return themed.isNull() ? QFileIconProvider::icon(File) : themed;
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir() || !info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType type = mimeOf(info);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

private:
    static QMimeType mimeOf(const QFileInfo& info) {
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
};

// `names` outlives the dialog: the dialog's folder reader uses it on a thread of its own.
QString Ask(QFileDialog& dialog, NameOnlyIconProvider& names, QString* selectedFilter) {
    dialog.setIconProvider(&names);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
}

} // namespace

QString AskFileToOpen(QWidget* parent, const QString& caption, const QString& folder,
                      const QString& filters) {
    NameOnlyIconProvider names;
    QFileDialog dialog(parent, caption, folder, filters);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Ask(dialog, names, nullptr);
}

QString AskFileToSave(QWidget* parent, const QString& caption, const QString& proposed,
                      const QString& filters, QString* selectedFilter) {
    NameOnlyIconProvider names;
    QFileDialog dialog(parent, caption, proposed, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return Ask(dialog, names, selectedFilter);
}

} // namespace kvc

#include "file_dialogs.h"

#include "platform/file_names.h"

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

// The toolkit shows a name that is not UTF-8 with U+FFFD in place of its odd bytes, a name no
// file has: the file it stands for is reached through a link of the program's own.
QString ReachableFile(const QString& chosen) {
    if (chosen.isEmpty() || QFileInfo::exists(chosen) || !chosen.contains(QChar(0xFFFD)))
        return chosen;
    const QFileInfo info(chosen);
    const std::string file = platform::EntryShownAs(
        QFile::encodeName(info.absolutePath()).toStdString(), info.fileName().toStdString());
    const std::string alias = file.empty() ? std::string() : platform::ReadableAliasFor(file);
    return alias.empty() ? chosen : QString::fromStdString(alias);
}

} // namespace

QString AskFileToOpen(QWidget* parent, const QString& caption, const QString& folder,
                      const QString& filters) {
    NameOnlyIconProvider names;
    QFileDialog dialog(parent, caption, folder, filters);
    // Any name is taken: one the toolkit shows with U+FFFD would be refused as missing.
    dialog.setFileMode(QFileDialog::AnyFile);
    return ReachableFile(Ask(dialog, names, nullptr));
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

#pragma once
// The program's file dialogs. They learn the kind of each file listed from its name alone: the
// toolkit's own dialog reads a file's first bytes to tell its kind when the name does not, and a
// special file (a device, a file of the kernel's that waits for data) can block that read, and
// with it the dialog and the program.

#include <QString>
#include <QWidget>

namespace kvc {

// The file chosen to open, or empty when the user cancelled. A file whose name is not UTF-8 comes
// as the program's link to it (see platform/file_names.h).
QString AskFileToOpen(QWidget* parent, const QString& caption, const QString& folder,
                      const QString& filters);

// The file chosen to save as, `proposed` (a folder, or a folder and a name) first, or empty when
// the user cancelled. `selectedFilter` is the filter shown at first and the one chosen.
QString AskFileToSave(QWidget* parent, const QString& caption, const QString& proposed,
                      const QString& filters, QString* selectedFilter);

} // namespace kvc

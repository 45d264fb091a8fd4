/*
 * Shows prompts as message boxes titled with the program's name, with the icon chosen by kind.
 */
#include "prompts.h"

#include "base/texts.h"

#include <QMessageBox>

namespace kvc {

void DialogPrompts::tell(Kind kind, QWidget* over, const QString& text) {
    switch (kind) {
    case Kind::Information:
        QMessageBox::information(over, texts::ProgramTitle(), text);
        break;
    case Kind::Warning:
        QMessageBox::warning(over, texts::ProgramTitle(), text);
        break;
    case Kind::Critical:
        QMessageBox::critical(over, texts::ProgramTitle(), text);
        break;
    }
}

bool DialogPrompts::ask(QWidget* over, const QString& question) {
    // Any answer other than Yes gives false.
    return QMessageBox::question(over, texts::ProgramTitle(), question) == QMessageBox::Yes;
}

} // namespace kvc

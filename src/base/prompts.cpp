/*
 * Implements Prompts with QMessageBox's static, modal functions and supplies one shared instance.
 * tell and askOrCancel fall back to the program title when given an empty title; ask always uses
 * the program title.
 */
#include "prompts.h"

#include "texts.h"

#include <QMessageBox>

namespace kvc {

namespace {

QString TitleOr(const QString& title) {
    return title.isEmpty() ? texts::ProgramTitle() : title;
}

} // namespace

void DialogPrompts::tell(Kind kind, QWidget* over, const QString& text, const QString& title) {
    switch (kind) {
    case Kind::Information:
        QMessageBox::information(over, TitleOr(title), text);
        break;
    case Kind::Warning:
        QMessageBox::warning(over, TitleOr(title), text);
        break;
    case Kind::Critical:
        QMessageBox::critical(over, TitleOr(title), text);
        break;
    }
}

bool DialogPrompts::ask(QWidget* over, const QString& question) {
    return QMessageBox::question(over, texts::ProgramTitle(), question) == QMessageBox::Yes;
}

Prompts::Answer DialogPrompts::askOrCancel(QWidget* over, const QString& question,
                                           const QString& title) {
    // Yes is the default button. Any result other than Yes or No is treated as Cancel.
    switch (QMessageBox::question(over, TitleOr(title), question,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

// Function-local static: created on the first call, then shared by every caller until the program
// exits.
Prompts& MessageBoxPrompts() {
    static DialogPrompts prompts;
    return prompts;
}

} // namespace kvc

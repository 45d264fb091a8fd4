#pragma once
// The messages and questions a command or a window puts to the user. The program shows them as
// message boxes; tests answer them directly.

#include <QString>

class QWidget;

namespace kvc {

class Prompts {
public:
    enum class Kind { Information, Warning, Critical };
    enum class Answer { Yes, No, Cancel };
    virtual ~Prompts() = default;
    // A message the user acknowledges, titled `title` (the program's name when empty); `over`
    // owns it (none: a window of its own).
    virtual void tell(Kind kind, QWidget* over, const QString& text,
                      const QString& title = QString()) = 0;
    // A question answered Yes (true) or No.
    virtual bool ask(QWidget* over, const QString& question) = 0;
    // A question answered Yes (the default), No or Cancel.
    virtual Answer askOrCancel(QWidget* over, const QString& question,
                               const QString& title = QString()) = 0;
};

// Message boxes, titled with the program's name unless told otherwise.
class DialogPrompts : public Prompts {
public:
    void tell(Kind kind, QWidget* over, const QString& text,
              const QString& title = QString()) override;
    bool ask(QWidget* over, const QString& question) override;
    Answer askOrCancel(QWidget* over, const QString& question,
                       const QString& title = QString()) override;
};

// The message boxes of a window given no prompts of its own.
Prompts& MessageBoxPrompts();

} // namespace kvc

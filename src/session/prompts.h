#pragma once
// The messages and questions a capture puts to the user. The program shows them as message
// boxes; tests answer them directly.

#include <QString>

class QWidget;

namespace kvc {

class Prompts {
public:
    enum class Kind { Information, Warning, Critical };
    virtual ~Prompts() = default;
    // A message the user acknowledges; `over` owns it (none: a window of its own).
    virtual void tell(Kind kind, QWidget* over, const QString& text) = 0;
    // A question answered Yes (true) or No.
    virtual bool ask(QWidget* over, const QString& question) = 0;
};

// Message boxes titled with the program's name.
class DialogPrompts : public Prompts {
public:
    void tell(Kind kind, QWidget* over, const QString& text) override;
    bool ask(QWidget* over, const QString& question) override;
};

} // namespace kvc

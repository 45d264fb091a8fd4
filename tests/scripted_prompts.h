#pragma once
// Prompts that answer at once, as the test scripts them, and keep what was said and asked.

#include "base/prompts.h"

#include <QStringList>

namespace kvc::testing_support {

class ScriptedPrompts : public Prompts {
public:
    bool answer = true;                  // to a Yes / No question
    Answer threeWayAnswer = Answer::Yes; // to a Yes / No / Cancel question
    QStringList told, asked;
    void tell(Kind, QWidget*, const QString& text, const QString&) override { told << text; }
    bool ask(QWidget*, const QString& question) override {
        asked << question;
        return answer;
    }
    Answer askOrCancel(QWidget*, const QString& question, const QString&) override {
        asked << question;
        return threeWayAnswer;
    }
};

} // namespace kvc::testing_support

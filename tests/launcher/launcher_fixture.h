#pragma once
// What the launcher's tests share: a prompter that answers from a script and records what
// it was asked and told.

#include "launcher/binding.h"

#include <QStringList>
#include <deque>
#include <optional>

namespace tarn::test {

struct ScriptedPrompter {
    std::deque<std::optional<QString>> answers;  // nullopt: Cancel
    QStringList asked;
    QStringList warned;

    launcher::Prompter prompter()
    {
        return {[this](const QString& prompt, QString& answer) {
                    asked << prompt;
                    if (answers.empty())
                        return false;
                    auto a = answers.front();
                    answers.pop_front();
                    if (!a)
                        return false;
                    answer = *a;
                    return true;
                },
                [this](const QString& text) { warned << text; }};
    }
};

}  // namespace tarn::test

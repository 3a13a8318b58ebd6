#pragma once

#include "web/downloads.h"

#include <QStringList>

#include <functional>

// Answers the save dialogue as a person would: answer() gets the suggested
// path and returns the chosen one (empty: cancelled).
class AnsweringSaveDialog final : public SaveFileDialog
{
public:
    QString askSavePath(QWidget*, const QString& suggestedPath) override
    {
        suggested.append(suggestedPath);
        return answer ? answer(suggestedPath) : QString();
    }

    std::function<QString(const QString&)> answer;
    QStringList suggested;
};

#pragma once
// A dialog service that answers every input box with one fixed text and OK.

#include "platform/widgets/Dialogs.h"

struct AnswerDialogs : TDialogService {
    QString answer;
    bool InputQuery(const QString &, const QString &, QString &value) override
    {
        value = answer;
        return true;
    }
};

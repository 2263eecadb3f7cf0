#pragma once
// Driving the analysis dialogs in tests: a modal hook for the scope of a test, a dialog
// service that records messages and answers from a queue, and a look-up of a
// dialog's children by name.

#include "platform/widgets/Dialogs.h"

#include <QCoreApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QTabBar>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>

inline void PrintTo(const QString &AText, std::ostream *AOut)
{
    *AOut << '"' << AText.toStdString() << '"';
}

// Sets the modal hook while it lives; pending deferred deletes run when it ends.
struct ScopedModalHook {
    explicit ScopedModalHook(TModalHook AHook) { SetModalHook(std::move(AHook)); }
    ~ScopedModalHook()
    {
        SetModalHook(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// A modal hook for dialogs of one class: AAnswer gets the dialog and gives its result; a
// dialog of another class is a failure and is cancelled.
template <class T, class Answer>
TModalHook AnswerAs(Answer AAnswer)
{
    return [AAnswer](QDialog *ADialog) {
        auto *dialog = dynamic_cast<T *>(ADialog);
        EXPECT_NE(dialog, nullptr) << "another dialog than expected";
        return dialog ? int(AAnswer(dialog)) : int(mrCancel);
    };
}

class AnsweringDialogs : public TDialogService {
public:
    AnsweringDialogs() { SetDialogService(this); }
    ~AnsweringDialogs() override { SetDialogService(nullptr); }

    QStringList messages;
    std::vector<TMsgDlgType> types;
    std::deque<int> replies; // answered in order; mrYes when empty

    int MessageDlg(const QString &AText, TMsgDlgType AType, TMsgDlgButtons) override
    {
        messages << AText;
        types.push_back(AType);
        if (replies.empty())
            return mrYes;
        const int reply = replies.front();
        replies.pop_front();
        return reply;
    }
    void ShowMessage(const QString &AText) override { messages << AText; }
};

// The texts of the visible labels, buttons and tabs of a shown window that do not fit.
inline QStringList clippedTexts(QWidget *AWindow)
{
    AWindow->show();
    QCoreApplication::processEvents();
    QStringList clipped;
    for (QLabel *l : AWindow->findChildren<QLabel *>())
        if (l->isVisible() && !l->wordWrap() && l->width() < l->sizeHint().width())
            clipped << l->text();
    for (QAbstractButton *b : AWindow->findChildren<QAbstractButton *>())
        if (b->isVisible() && !b->text().isEmpty() && b->width() < b->sizeHint().width())
            clipped << b->text();
    for (QTabBar *t : AWindow->findChildren<QTabBar *>())
        for (int i = 0; i < t->count(); ++i)
            if (t->isVisible() && t->tabRect(i).right() >= t->width())
                clipped << t->tabText(i);
    return clipped;
}

template <class T>
T *child(const QObject *AParent, const char *AName)
{
    return AParent->findChild<T *>(QLatin1String(AName));
}

#pragma once
// The program's date box: "dd/MM/yyyy" with a calendar popup, in which typed
// digits overwrite the digits at the caret, as in a masked edit. Typing a whole
// date over the selection, or a part over its digits, sets exactly what was
// typed; a separator typed after fewer digits than a part holds completes that
// part ("1/1/2025"). A text that is no date yet stays shown while typing and is
// taken once it is one; taken with Return or by leaving the box, a day past
// the end of its month becomes the month's last day. A year typed with one or
// two digits ("01/02/49") is taken, with Return, a separator or by leaving the
// box, as a year of the hundred from 1950: 49 is 2049 and 50 is 1950.

#include <QDateEdit>

class TDateEdit : public QDateEdit {
public:
    explicit TDateEdit(QWidget *AParent = nullptr);
    TDateEdit(const QDate &ADate, QWidget *AParent = nullptr);

    // The first year of the hundred in which a two-digit year falls.
    static constexpr int kFirstTwoDigitYear = 1950;
    // A year of one or two digits (0 to 99) as the box takes it.
    static int FullYear(int ATwoDigitYear);

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;

private:
    // When the caret is still where one or two digits typed at the start of
    // the year left it, the year they name; true when it was so taken.
    bool CompleteYear();
    void TypeDigit(QChar ADigit);
    void TypeSeparator();
    // The text shown, then the date when the text is one.
    void Show(const QString &AText, int ACursor);
    // The run of digits [start, end) that holds APos, or the next one after it.
    std::pair<int, int> PartAt(const QString &AText, int APos) const;
    // Where the part after AEnd starts; AEnd itself after the last part.
    static int NextPart(const QString &AText, int AEnd);

    int typedCount_ = 0; // digits typed into the current part since the caret entered it
    int typedCaret_ = -1; // where the caret was left by the last typed key
};

#pragma once
// The program's date box: "dd/MM/yyyy" with a calendar popup, in which typed
// digits overwrite the digits at the caret, as in a masked edit. Typing a whole
// date over the selection, or a part over its digits, sets exactly what was
// typed; a separator ("/", "-" or ".") typed after fewer digits than a part
// holds completes that part ("1/1/2025", "6.5.12"). While the user types, the
// box only shows the text: the date is read from the whole text once typing
// ends (Return, Tab, leaving the box, or the dialog's accept button through
// TakeTexts), never from a text half typed over the old one, so a day is never
// cut to fit a month that the text only passed through. A text that is no date
// stays shown as typed, the box keeps its last date, and TakeTexts says so. A
// year typed with one or two digits ("01/02/49") is taken as a year of the
// hundred from 1950: 49 is 2049 and 50 is 1950.
//
// The keys typed from the text's start (over the whole text, over the day
// selected as Tab leaves it, from the caret there) are a text of their own,
// taken or refused exactly as the same text pasted (Ctrl+V) is: read whole
// when typing ends, whatever digits they were typed over, and quoted as typed
// when they are no date. A day alone, or a day and a month ("15", "1/5",
// "1505"), keeps the month and the year of the date the box holds. A key no
// part of the date holds (a blank, a colon, a letter, a digit past the year)
// and a year typed first ("2025-03-14": four digits and a separator) show the
// keys as they come, as a text pasted shows, so "06/05/2012 10:30" is shown
// and refused whole, never cut to its date.

#include <QDateEdit>

#include <functional>

class TDateEdit : public QDateEdit {
public:
    explicit TDateEdit(QWidget *AParent = nullptr);
    TDateEdit(const QDate &ADate, QWidget *AParent = nullptr);

    // The first year of the hundred in which a two-digit year falls.
    static constexpr int kFirstTwoDigitYear = 1950;
    // A year of one or two digits (0 to 99) as the box takes it.
    static int FullYear(int ATwoDigitYear);

    // Reads the date from the whole text shown: true when it is one (the box
    // then holds it and shows it in full), false when it is none (the text
    // stays as typed and the box keeps its last date).
    bool TakeText();
    // The date a text names: day, month and year in that order with any
    // separators (one more may end it: "1/2/49/"), the same digits without
    // them (ddmmyy, ddmmyyyy), or a year of four digits, month and day
    // ("2025-03-14"); an invalid date when it names none.
    static QDate DateOfText(const QString &AText);
    // The same, and a day alone or a day and a month ("15", "1/5", "1505")
    // in the month and year of AHeld, the date a box holds.
    static QDate DateOfText(const QString &AText, const QDate &AHeld);
    // Takes the text of every date box that AWindow shows. At the first that
    // is no date it says so, naming the box's line when ALineName gives it a
    // name, puts the focus there and answers false; the caller then keeps its
    // window open.
    static bool TakeTexts(QWidget *AWindow, const std::function<QString(TDateEdit *)> &ALineName = {});

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void focusInEvent(QFocusEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;
    // Tab and Backtab leave the box once its text is taken, wherever the caret is.
    bool focusNextPrevChild(bool ANext) override;

private:
    // When the caret is still where one or two digits typed at the start of
    // the year left it, the year they name; true when it was so taken.
    bool CompleteYear();
    // Overwrites the digit at the caret; false when no digit is left after it.
    bool TypeDigit(QChar ADigit);
    void TypeSeparator();
    // Keys that go into a text shown as it comes (a date typed year first, a
    // text pasted, a key no part of the date holds); false for any other
    // key, which ends such a text's typing.
    bool TypeAsItComes(QKeyEvent *AEvent);
    void Paste();
    // From here on the text shown is the keys typed, as they come.
    void ShowAsItComes(const QString &AKeys);
    // Keeps the keys typed from the text's start: AKey begins them there,
    // goes on with them right after the last one, and anywhere else ends them.
    void FollowKeys(QChar AKey);
    // Shows the text being typed, with the caret at ACursor; the date waits.
    void Show(const QString &AText, int ACursor);
    // The run of digits [start, end) that holds APos, or the next one after it.
    std::pair<int, int> PartAt(const QString &AText, int APos) const;
    // Where the part after AEnd starts; AEnd itself after the last part.
    static int NextPart(const QString &AText, int AEnd);

    int typedCount_ = 0; // digits typed into the current part since the caret entered it
    int typedCaret_ = -1; // where the caret was left by the last typed key
    QString wholeKeys_;   // the keys typed since the first went at the text's start
    bool asItComes_ = false; // the text shown is wholeKeys_, not the digits of the parts
    QString shownText_;      // the text the typing last showed; another one was set from elsewhere
};

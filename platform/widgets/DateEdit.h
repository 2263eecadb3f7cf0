#pragma once
// The program's date box: "dd/MM/yyyy" with a calendar popup. Its line is a
// plain line of text: keys edit the text it shows and nothing else, and the
// date is read from that text once editing ends (Return, Tab, leaving the
// box, a step with the arrow keys, or the dialog's accept button through
// TakeTexts). The date a box gives is therefore the date its text shows, or a
// refusal that quotes that text; and a text edits alike whether it was typed
// or pasted. (The base class would read its own parts from every key, put
// its last date back over a text it cannot read and move the caret from part
// to part; its line is cut from all that.)
//
// While the text is a whole date as the box writes one (dd/mm/yyyy), digits
// typed inside it overwrite the digits at the caret, as in a masked edit; a
// separator ("/", "-" or ".") typed after fewer digits than a part holds
// completes that part ("5/" is "05/"); a digit typed at the start of the year
// begins a new year ("15/07/49"). A key typed at the text's start (over the
// whole text, over the day selected as Tab leaves it, from the caret there)
// begins a new text, as a text pasted (Ctrl+V) takes the whole box. Anywhere
// else keys insert and delete as in any line of text: Backspace, Delete,
// Home, End, the arrows and a selection work on the text shown.
//
// The text is read as day, month and year with any separators (one more may
// end it: "1/2/49/"), the same digits without them (ddmmyy, ddmmyyyy), or a
// year of four digits, month and day ("2025-03-14"); a day alone, or a day
// and a month ("15", "1/5", "1505"), keeps the month and the year of the date
// the box holds. A year of one or two digits ("01/02/49") is a year of the
// hundred from 1950: 49 is 2049 and 50 is 1950. A text that is no date stays
// shown as it is, the box keeps its last date, and TakeTexts says so.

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
    // stays as it is and the box keeps its last date).
    bool TakeText();
    // The date a whole text names; an invalid date when it names none.
    static QDate DateOfText(const QString &AText);
    // The same, and a day alone or a day and a month in the month and year
    // of AHeld, the date a box holds.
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
    // From here on the base class neither reads nor checks nor rewrites the
    // line while it is edited; it still shows each date it is given.
    void CutLineFromParts();
    // A printable key, typed where the caret or the selection is.
    void TypeKey(QChar AKey);
    // Overwrites the digit at the caret of a whole date, or begins a new year.
    void TypeDigit(QChar ADigit);
    void TypeSeparator();
    // Inserts the key as any line of text does.
    void Insert(QChar AKey);
    void Paste();
    // A step of the arrow keys works on the part that holds the caret.
    void StepPartAtCaret();
    // Shows the text, with the caret at ACursor.
    void Show(const QString &AText, int ACursor);
    // The run of digits [start, end) that holds APos, or the next one after it.
    static std::pair<int, int> PartAt(const QString &AText, int APos);
    // Where the part after AEnd starts; AEnd itself after the last part.
    static int NextPart(const QString &AText, int AEnd);

    int typedCount_ = 0;  // digits typed into the current part since the caret entered it
    int typedCaret_ = -1; // where the caret was left by the last key typed
};

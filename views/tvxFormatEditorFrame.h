#pragma once
// The display-format frame: a category (text, number, date-time, boolean, custom), a
// list of predefined formats of the category and the format string and decimal
// separator they fill in. The frame works on its own copy of a format until the
// caller reads it back.

#include <QWidget>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TtvxFormat;

class TtvxFormatEditorFrame : public QWidget {
public:
    explicit TtvxFormatEditorFrame(QWidget *AParent = nullptr);
    ~TtvxFormatEditorFrame() override;

    // The frame's own format, read back from the controls (callers copy it).
    TtvxFormat *Format();
    // Loads a copy of AFormat into the controls.
    void SetFormat(const TtvxFormat *AFormat);

    QGroupBox *CategoryL, *FormatL, *GroupBox1;
    QListWidget *CategoryLB, *FormatLB;
    QLabel *FormatStrL, *SeparatorL;
    QLineEdit *FormatE, *SeparatorE;

private:
    void Localize();
    void CategoryChanged();
    void FormatClicked(int AIndex);
    bool CustomChosen() const;

    std::unique_ptr<TtvxFormat> FFormat; // the copy edited
    bool FAllowNoFormat = false;
};

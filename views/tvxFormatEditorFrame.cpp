/*
 * Edits a copy of a display format through a category list, a list of predefined or custom
 * formats, a format string field and a decimal separator field. SetFormat copies the caller's
 * format, fills the categories with their signals blocked, loads the string and separator, then
 * runs CategoryChanged to fill the format list and select the entry matching the string. Clicking
 * a format copies its string, and for a custom format its separator, into the fields. Format
 * writes the category, string and separator back into the copy and returns it.
 */
#include "views/tvxFormatEditorFrame.h"

#include "views/tvxDialogTexts.h"

#include "engine/tvxCustomFormat.h"
#include "engine/tvxFormats.h"
#include "platform/rtl/FormatSettings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The category list's text keys, in the order of the format kinds.
constexpr const char *kCategoryKeys[] = {"fkText", "fkNumber", "fkDateTime", "fkBoolean", "fkCustom"};
constexpr int kPredefinedPerCategory = 10;
// Where an entry of the format list keeps its format string.
constexpr int kFormatRole = Qt::UserRole;
// Room beside the longest entry of a list for its scroll bar.
constexpr int kListMargin = 24;

// Puts a new list inside the group box under its own layout, so the box owns both and the list
// fills it.
QListWidget *listIn(QGroupBox *ABox)
{
    auto *list = new QListWidget(ABox);
    auto *layout = new QVBoxLayout(ABox);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(list);
    return list;
}

} // namespace

TtvxFormatEditorFrame::TtvxFormatEditorFrame(QWidget *AParent)
    : QWidget(AParent), FFormat(std::make_unique<TtvxFormat>())
{
    CategoryL = new QGroupBox(this);
    CategoryLB = listIn(CategoryL);
    FormatL = new QGroupBox(this);
    FormatLB = listIn(FormatL);
    GroupBox1 = new QGroupBox(this);
    FormatStrL = new QLabel(GroupBox1);
    FormatE = new QLineEdit(GroupBox1);
    SeparatorL = new QLabel(GroupBox1);
    SeparatorE = new QLineEdit(GroupBox1);
    SeparatorE->setFixedWidth(25);
    SeparatorE->setText(QStringLiteral(","));

    // The format string spans columns 1 and 2 while the separator field stays in column 1 at its
    // fixed width; column 2 takes the spare width.
    auto *inner = new QGridLayout(GroupBox1);
    inner->addWidget(FormatStrL, 0, 0);
    inner->addWidget(FormatE, 0, 1, 1, 2);
    inner->addWidget(SeparatorL, 1, 0);
    inner->addWidget(SeparatorE, 1, 1);
    inner->setColumnStretch(2, 1);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(CategoryL, 0, 0);
    grid->addWidget(FormatL, 0, 1);
    grid->addWidget(GroupBox1, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    setMinimumSize(311, 233);

    CategoryLB->setObjectName(QStringLiteral("CategoryLB"));
    FormatLB->setObjectName(QStringLiteral("FormatLB"));
    FormatE->setObjectName(QStringLiteral("FormatE"));
    SeparatorE->setObjectName(QStringLiteral("SeparatorE"));
    // The titles are set before the signals are connected, so nothing reacts while the frame is
    // built.
    Localize();

    // The formats follow the category however it is chosen: a click, the arrow keys, a right-click.
    connect(CategoryLB, &QListWidget::currentRowChanged, this, [this] { CategoryChanged(); });
    // A click on an entry copies its format into the fields; moving the current row with the
    // keyboard does not.
    connect(FormatLB, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *AItem) { FormatClicked(FormatLB->row(AItem)); });
}

TtvxFormatEditorFrame::~TtvxFormatEditorFrame() = default;

void TtvxFormatEditorFrame::Localize()
{
    CategoryL->setTitle(tvxText("4501"));
    FormatL->setTitle(tvxText("4502"));
    FormatStrL->setText(tvxText("4503"));
    SeparatorL->setText(tvxText("4504"));
}

// --- loading ---

void TtvxFormatEditorFrame::SetFormat(const TtvxFormat *AFormat)
{
    FFormat->Assign(AFormat);
    const TtvxTypeFormat *tf = FFormat->TypeFormat();
    {
        // The format string is not loaded yet: the category's list is filled once it is.
        const QSignalBlocker loading(CategoryLB);
        CategoryLB->clear();
        for (const char *key : kCategoryKeys)
            CategoryLB->addItem(tvxText(key));
        // Signals stay blocked here because CategoryChanged matches the list entries against
        // FormatE, which is loaded only below; a kind past the last category leaves no category
        // selected.
        CategoryLB->setCurrentRow(tf->Kind() < CategoryLB->count() ? tf->Kind() : -1);
    }
    // The categories take the width their names need; the formats, which are longer, the rest.
    CategoryLB->setFixedWidth(CategoryLB->sizeHintForColumn(0) + 2 * CategoryLB->frameWidth() + kListMargin);
    FormatE->setText(tf->FormatStr());
    SeparatorE->setText(tf->DecSeparator());
    // Runs by hand after the string and separator are loaded, since the blocked setCurrentRow did
    // not trigger it.
    CategoryChanged();
}

bool TtvxFormatEditorFrame::CustomChosen() const
{
    return CategoryLB->currentRow() == fkCustom;
}

void TtvxFormatEditorFrame::CategoryChanged()
{
    FormatLB->clear();
    const int category = CategoryLB->currentRow();
    // Only number and custom formats use a decimal separator, so the field is disabled for the
    // others.
    const bool separator = category == fkNumeric || category == fkCustom;
    SeparatorE->setEnabled(separator);
    SeparatorL->setEnabled(separator);
    FormatE->setReadOnly(false);
    if (category == fkNumeric || category == fkDateTime || category == fkBoolean) {
        // The text table answers a key it does not hold with the key itself.
        for (int n = 1; n <= kPredefinedPerCategory; ++n) {
            // Keys are the category key plus 1 to 10, and each text is split at its first
            // semicolon: "A;B;C" shows "A" in the list and keeps "B;C" as the format string.
            const QString text = GetResources()->Get(QLatin1String(kCategoryKeys[category]) + QString::number(n));
            // A missing key comes back as itself, such as "fkNumber7", and its "fk" marks it to be
            // skipped.
            if (text.contains(QLatin1String("fk")))
                continue;
            auto *item = new QListWidgetItem(text.section(QLatin1Char(';'), 0, 0), FormatLB);
            item->setData(kFormatRole, text.section(QLatin1Char(';'), 1));
        }
        // Each entry whose format equals the current string becomes current, so with duplicates
        // the last one stays selected.
        for (int i = 0; i < FormatLB->count(); ++i)
            if (FormatLB->item(i)->data(kFormatRole).toString() == FormatE->text())
                FormatLB->setCurrentRow(i);
    } else if (category == fkCustom) {
        const TtvxCustomFormats *formats = GetCustomFormats();
        for (int i = 0; i < formats->Count(); ++i)
            FormatLB->addItem(formats->GetFormat(i)->Caption());
        // Custom formats are chosen from the list only, so the string field becomes read-only.
        FormatE->setReadOnly(true);
        FormatLB->setCurrentRow(formats->FindFormat(FormatE->text()));
    }
}

void TtvxFormatEditorFrame::FormatClicked(int AIndex)
{
    if (AIndex < 0)
        return;
    if (CustomChosen()) {
        // Row AIndex maps to the same custom format index, because CategoryChanged adds the custom
        // formats in that order.
        const TtvxCustomFormat *custom = GetCustomFormats()->GetFormat(AIndex);
        FormatE->setText(custom->Name());
        SeparatorE->setText(custom->DecSeparator());
    } else {
        FormatE->setText(FormatLB->item(AIndex)->data(kFormatRole).toString());
    }
}

// --- reading ---

TtvxFormat *TtvxFormatEditorFrame::Format()
{
    // With the custom category and no custom format selected, the copy is returned as loaded,
    // without the field values.
    if (CustomChosen() && FormatLB->currentRow() < 0)
        return FFormat.get();
    TtvxTypeFormat *tf = FFormat->TypeFormat();
    const int category = CategoryLB->currentRow();
    if (category >= 0)
        tf->SetKind(TtvxFormatKind(category));
    tf->SetFormatStr(FormatE->text());
    // Only the first character counts: ".," gives "."; an empty field takes the locale's decimal
    // separator, except for custom formats, which keep it empty.
    QString separator = SeparatorE->text().left(1);
    if (separator.isEmpty() && category != fkCustom)
        separator = QString(FormatSettings().DecimalSeparator);
    tf->SetDecSeparator(separator);
    return FFormat.get();
}

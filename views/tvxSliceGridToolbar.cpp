#include "views/tvxSliceGridToolbar.h"

#include "views/tvxInfoForm.h"
#include "views/tvxMeasureEditor.h"
#include "views/tvxSliceGrid.h"

#include "export/tvxExportFilter.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeFile.h"
#include "engine/tvxRes.h"
#include "engine/tvxStreams.h"
#include "platform/rtl/ProcessObjects.h"
#include "platform/rtl/Stream.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Menus.h"

#include <QFileInfo>

namespace {

QString text(const char *AKey)
{
    return GetResources()->Get(QLatin1String(AKey));
}

// The openers a program or test set for the measure and field list buttons.
struct TtvxSliceGridToolbarOpeners {
    TtvxMeasureEditorOpener FMeasureEditor;
    TtvxFieldListOpener FFieldList;
};

TtvxMeasureEditorOpener &measureEditorOpener()
{
    return TProcessObjects::Get<TtvxSliceGridToolbarOpeners>().FMeasureEditor;
}

TtvxFieldListOpener &fieldListOpener()
{
    return TProcessObjects::Get<TtvxSliceGridToolbarOpeners>().FFieldList;
}

// --- files ---

enum TFileKind { fkCube, fkLayout };

struct TFileKindInfo {
    const char *Extension;  // with its dot
    const char *FilterKey;
};
constexpr TFileKindInfo kFileKinds[] = {{".mdc", "sCubeFilter"}, {".mds", "sSchemaFilter"}};

const TFileKindInfo &info(TFileKind AKind)
{
    return kFileKinds[AKind];
}

// The extension of a file name with its dot, empty for none.
QString fileExt(const QString &AFileName)
{
    const QString name = QFileInfo(AFileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

QString changeFileExt(const QString &AFileName, const QString &AExtension)
{
    return AFileName.left(AFileName.size() - fileExt(AFileName).size()) + AExtension;
}

// Cube and layout failures (an unreadable or foreign file, a full disk) go to the
// error box and the slice stays as it was.
void reportingFailures(const std::function<void()> &AWork)
{
    try {
        AWork();
    } catch (const Exception &e) {
        MessageDlg(e.Message, mtError, mbOK);
    }
}

// The name written is not the one chosen when its extension was replaced, so the
// dialog's own prompt would ask about the wrong file: ask about the one written.
bool mayWrite(const QString &AFileName)
{
    if (!QFileInfo::exists(AFileName))
        return true;
    return MessageDlg(QStringLiteral("%1 ya existe.\n¿Desea reemplazarlo?").arg(AFileName), mtConfirmation,
                      mbYes | mbNo) == mrYes;
}

// A cube file holds a text of at most MaxStreamTextLength bytes; longer ones
// were saved cut, and the user hears how many.
QString cutTextsWarning(int ACount)
{
    if (ACount == 1)
        return QStringLiteral("El cubo se guardó, pero un texto era más largo de lo que admite un archivo de cubo "
                              "(%1 bytes) y se guardó cortado.")
            .arg(MaxStreamTextLength);
    return QStringLiteral("El cubo se guardó, pero %1 textos eran más largos de lo que admite un archivo de cubo "
                          "(%2 bytes) y se guardaron cortados.")
        .arg(ACount)
        .arg(MaxStreamTextLength);
}

void writeFile(TtvxSlice *ASlice, TFileKind AKind, const QString &AChosenName)
{
    const QString name = changeFileExt(AChosenName, QLatin1String(info(AKind).Extension));
    if (!mayWrite(name))
        return;
    reportingFailures([&] {
        if (AKind == fkCube) {
            const int cut = ASlice->Cube()->SaveToFile(name); // at the cube's own compression level
            if (cut > 0)
                MessageDlg(cutTextsWarning(cut), mtWarning, mbOK);
            return;
        }
        TMemoryStream layout;
        ASlice->SaveToStream(&layout, {tvxiss_Groups, tvxiss_Filters, tvxiss_Charts});
        layout.SaveToFile(name);  // through a temporary file: a failure keeps the old one
    });
}

// AAppend adds the records of a cube file to the open cube.
void readFile(TtvxSlice *ASlice, TFileKind AKind, const QString &AFileName, bool AAppend = false)
{
    reportingFailures([&] {
        if (AKind == fkLayout)
            ASlice->LoadFromFile(AFileName);
        else if (AAppend)
            ASlice->Cube()->AppendFromFile(AFileName);
        else
            ASlice->Cube()->LoadFromFile(AFileName);
    });
}

// Both filter lines, cube files first, and no extension added to a bare name.
TFileDialogRequest bothKindsRequest()
{
    TFileDialogRequest r;
    r.Filter = text(info(fkCube).FilterKey) + QLatin1Char('|') + text(info(fkLayout).FilterKey);
    return r;
}

// One filter line and the extension the dialog adds to a bare name.
TFileDialogRequest oneKindRequest(TFileKind AKind)
{
    TFileDialogRequest r;
    r.Filter = text(info(AKind).FilterKey);
    r.DefaultExt = QLatin1String(info(AKind).Extension + 1);
    return r;
}

// --- items ---

// An item whose image, style and hint are fixed.
class TtvxSliceItem : public TtvxSliceGridToolbarItem {
public:
    TtvxSliceItem(int AImage, int AStyle, const char *AHintKey)
        : FImage(AImage), FStyle(AStyle), FHintKey(AHintKey)
    {
    }
    int GetImageIndex() const override { return FImage; }
    int GetButtonStyle() const override { return FStyle; }
    QString GetHint() const override { return text(FHintKey); }

private:
    int FImage, FStyle;
    const char *FHintKey;
};

// Runs one operation on the grid and its slice.
class TtvxSliceActionItem : public TtvxSliceItem {
public:
    using TAction = void (*)(TtvxSliceGrid *AGrid, TtvxSlice *ASlice);
    TtvxSliceActionItem(int AImage, int AStyle, const char *AHintKey, TAction AAction)
        : TtvxSliceItem(AImage, AStyle, AHintKey), FAction(AAction)
    {
    }
    void Execute(TtvxToolButton *AButton) const override
    {
        if (TtvxSlice *slice = SliceOf(AButton->Toolbar()))
            FAction(SliceGridOf(AButton->Toolbar()), slice);
    }

private:
    TAction FAction;
};

// Adds a menu entry whose action runs on the slice of the button's toolbar.
void addSliceEntry(TPopupMenu *AMenu, const QString &ACaption, std::function<void(TtvxSlice *)> AAction)
{
    AddToolbarMenuEntry(AMenu, ACaption, [action = std::move(AAction)](TtvxToolButton *AButton, TMenuItem *) {
        if (TtvxSlice *slice = TtvxSliceGridToolbarItem::SliceOf(AButton->Toolbar()))
            action(slice);
    });
}

// The main part asks for a cube or a layout file by the filter line; the menu asks for one kind.
class TtvxSaveSliceToolbarItem : public TtvxSliceItem {
public:
    TtvxSaveSliceToolbarItem() : TtvxSliceItem(0, tisDropDown, "sSave") {}
    TPopupMenu *GetDropDownMenu(TComponent *AOwner) const override
    {
        auto *menu = new TPopupMenu(AOwner);
        addSliceEntry(menu, text("sCubeSave"), [](TtvxSlice *ASlice) { saveOne(ASlice, fkCube); });
        addSliceEntry(menu, text("sSchemaSave"), [](TtvxSlice *ASlice) { saveOne(ASlice, fkLayout); });
        return menu;
    }
    void Execute(TtvxToolButton *AButton) const override
    {
        TtvxSlice *slice = SliceOf(AButton->Toolbar());
        if (!slice)
            return;
        TFileDialogRequest r = bothKindsRequest();
        r.OverwritePrompt = false;
        if (Dialogs().SaveDialog(r) && (r.FilterIndex == 1 || r.FilterIndex == 2))
            writeFile(slice, r.FilterIndex == 1 ? fkCube : fkLayout, r.FileName);
    }

private:
    static void saveOne(TtvxSlice *ASlice, TFileKind AKind)
    {
        TFileDialogRequest r = oneKindRequest(AKind);
        r.OverwritePrompt = false;
        if (Dialogs().SaveDialog(r))
            writeFile(ASlice, AKind, r.FileName);
    }
};

// The main part opens what the chosen name's extension says (with case); the menu opens,
// appends or loads one kind.
class TtvxOpenSliceToolbarItem : public TtvxSliceItem {
public:
    TtvxOpenSliceToolbarItem() : TtvxSliceItem(1, tisDropDown, "sLoad") {}
    TPopupMenu *GetDropDownMenu(TComponent *AOwner) const override
    {
        auto *menu = new TPopupMenu(AOwner);
        addSliceEntry(menu, text("sCubeLoad"), [](TtvxSlice *ASlice) { openOne(ASlice, fkCube, false); });
        addSliceEntry(menu, text("sCubeLoadAdditional"), [](TtvxSlice *ASlice) { openOne(ASlice, fkCube, true); });
        menu->Items().Add(text("-"));
        addSliceEntry(menu, text("sSchemaLoad"), [](TtvxSlice *ASlice) { openOne(ASlice, fkLayout, false); });
        return menu;
    }
    void Execute(TtvxToolButton *AButton) const override
    {
        TtvxSlice *slice = SliceOf(AButton->Toolbar());
        if (!slice)
            return;
        TFileDialogRequest r = bothKindsRequest();
        if (!Dialogs().OpenDialog(r))
            return;
        const QString ext = fileExt(r.FileName);
        if (ext == QLatin1String(info(fkCube).Extension))
            readFile(slice, fkCube, r.FileName);
        else if (ext == QLatin1String(info(fkLayout).Extension))
            readFile(slice, fkLayout, r.FileName);
    }

private:
    static void openOne(TtvxSlice *ASlice, TFileKind AKind, bool AAppend)
    {
        TFileDialogRequest r = oneKindRequest(AKind);
        if (Dialogs().OpenDialog(r))
            readFile(ASlice, AKind, r.FileName, AAppend);
    }
};

// A check button that follows and toggles the slice's hiding of zero rows or columns.
class TtvxHideZerosSliceToolbarItem : public TtvxSliceItem {
public:
    TtvxHideZerosSliceToolbarItem(bool ARows)
        : TtvxSliceItem(ARows ? 5 : 6, tisCheck, ARows ? "sHideRowZeros" : "sHideColZeros"), FRows(ARows)
    {
    }
    bool IsDown(TtvxCustomToolbar *AToolbar) const override
    {
        const TtvxSlice *slice = SliceOf(AToolbar);
        return slice && (FRows ? slice->HideRowZeros() : slice->HideColZeros());
    }
    void Execute(TtvxToolButton *AButton) const override
    {
        TtvxSlice *slice = SliceOf(AButton->Toolbar());
        if (!slice)
            return;
        if (FRows)
            slice->SetHideRowZeros(!slice->HideRowZeros());
        else
            slice->SetHideColZeros(!slice->HideColZeros());
    }

private:
    bool FRows;
};

// A menu of the three sort kinds of the row (Y) or column (X) axis; the entry's
// position is the kind.
class TtvxAxisSortSliceToolbarItem : public TtvxSliceItem {
public:
    TtvxAxisSortSliceToolbarItem(bool ARows)
        : TtvxSliceItem(ARows ? 7 : 8, tisDropDown, ARows ? "sRowSort" : "sColSort"), FRows(ARows)
    {
    }
    TPopupMenu *GetDropDownMenu(TComponent *AOwner) const override
    {
        auto *menu = new TPopupMenu(AOwner);
        const char *keys[] = {"sSortByValues", "sSortByTotals", FRows ? "sSortByYSelection" : "sSortByXSelection"};
        for (int kind = md_tsa_ByAxisValue; kind <= md_tsa_BySelected; ++kind)
            addSliceEntry(menu, text(keys[kind]), [this, kind](TtvxSlice *ASlice) {
                Container(ASlice)->SetDefaultTypeSort(TtvxTypeSortAxis(kind));
            });
        for (int i = 0; i < menu->Items().Count(); ++i)
            menu->Items().Items(i)->RadioItem = true;
        menu->OnPopup = [this](TPopupMenu *AMenu) {
            const TtvxToolButton *button = MenuButton(AMenu);
            const TtvxSlice *slice = button ? SliceOf(button->Toolbar()) : nullptr;
            const int current = slice ? Container(slice)->DefaultTypeSort() : -1;
            for (int i = 0; i < AMenu->Items().Count(); ++i)
                AMenu->Items().Items(i)->Checked = i == current;
        };
        return menu;
    }

private:
    TtvxAxisContainer *Container(const TtvxSlice *ASlice) const
    {
        return FRows ? ASlice->YAxisContainer() : ASlice->XAxisContainer();
    }
    bool FRows;
};

// The measure editor on one page, for the measure of the focused data cell.
class TtvxMeasureEditorSliceToolbarItem : public TtvxSliceItem {
public:
    TtvxMeasureEditorSliceToolbarItem(int AImage, const char *AHintKey, int APage)
        : TtvxSliceItem(AImage, 0, AHintKey), FPage(APage)
    {
    }
    void Execute(TtvxToolButton *AButton) const override
    {
        TtvxSlice *slice = SliceOf(AButton->Toolbar());
        if (!slice)
            return;
        TtvxSliceGrid *grid = SliceGridOf(AButton->Toolbar());
        const int measure = grid->DataZone()->SelectedMeasure();
        if (measure == -1)
            return;
        TtvxMeasureField *field = slice->MeasuresContainer()->GetMeasure(measure);
        if (measureEditorOpener())
            measureEditorOpener()(grid, slice, field, FPage);
        else
            (new TtvxMeasureEditorForm(grid))->Execute(slice, field, FPage);
    }

private:
    int FPage;
};

void clearSlice(TtvxSliceGrid *, TtvxSlice *ASlice)
{
    ASlice->Clear();
}

void transposeSlice(TtvxSliceGrid *, TtvxSlice *ASlice)
{
    ASlice->Transpose();
}

void showFieldList(TtvxSliceGrid *AGrid, TtvxSlice *)
{
    if (fieldListOpener())
        fieldListOpener()(AGrid);
    else if (AGrid)
        AGrid->ShowFieldsEditor();
}

void showInformation(TtvxSliceGrid *, TtvxSlice *ASlice)
{
    (new TtvxInfoForm)->ShowInfo(ASlice);  // frees itself
}

} // namespace

// --- the item list ---

TtvxToolbarItems &SliceGridToolbarItems()
{
    static TtvxToolbarItems items = [] {
        static const TtvxSaveSliceToolbarItem save;
        static const TtvxOpenSliceToolbarItem open;
        static const TtvxSliceActionItem clear(2, tisGroup, "sClearGrid", clearSlice);
        static const TtvxExportToSliceToolbarItem exportTo;
        static const TtvxSliceActionItem transpose(4, 0, "sTranspose", transposeSlice);
        static const TtvxHideZerosSliceToolbarItem hideRowZeros(true), hideColZeros(false);
        static const TtvxAxisSortSliceToolbarItem rowSort(true), colSort(false);
        static const TtvxMeasureEditorSliceToolbarItem editMeasures(9, "sEditMeasures", 0),
            dataHighlight(10, "sDataMarker", 3), displayFormat(11, "sDisplayFormat", 4);
        static const TtvxSliceActionItem fieldList(12, 0, "sFieldList", showFieldList);
        static const TtvxSliceActionItem information(13, 0, "sInformation", showInformation);
        TtvxToolbarItems list;
        for (TtvxToolbarItemClass item :
             std::initializer_list<TtvxToolbarItemClass>{&save, &open, &clear, &exportTo, &transpose, &hideRowZeros,
                                                         &hideColZeros, &rowSort, &colSort, &editMeasures,
                                                         &dataHighlight, &displayFormat, &fieldList, &information})
            list.Register(item);
        return list;
    }();
    return items;
}

void RegisterSliceGridToolbarItem(TtvxToolbarItemClass AItem)
{
    SliceGridToolbarItems().Register(AItem);
}

void SetMeasureEditorOpener(TtvxMeasureEditorOpener AOpener)
{
    measureEditorOpener() = std::move(AOpener);
}

void SetFieldListOpener(TtvxFieldListOpener AOpener)
{
    fieldListOpener() = std::move(AOpener);
}

// --- toolbar ---

TtvxSliceGridToolbar::TtvxSliceGridToolbar(QWidget *AParent, TComponent *AOwner)
    : TtvxViewToolbar<TtvxSliceGrid>(AParent, AOwner)
{
    CreateButtons();
}

TtvxSliceGridToolbar::~TtvxSliceGridToolbar() = default;

// --- items ---

TtvxSliceGrid *TtvxSliceGridToolbarItem::SliceGridOf(TtvxCustomToolbar *AToolbar)
{
    auto *toolbar = dynamic_cast<TtvxSliceGridToolbar *>(AToolbar);
    return toolbar ? toolbar->SliceGrid() : nullptr;
}

TtvxSlice *TtvxSliceGridToolbarItem::SliceOf(TtvxCustomToolbar *AToolbar)
{
    const TtvxSliceGrid *grid = SliceGridOf(AToolbar);
    TtvxSlice *slice = grid ? grid->Slice() : nullptr;
    return slice && slice->Cube() ? slice : nullptr;
}

bool TtvxSliceGridToolbarItem::IsEnabled(TtvxCustomToolbar *AToolbar) const
{
    return SliceOf(AToolbar) != nullptr;
}

bool TtvxExportToSliceToolbarItem::IsEnabled(TtvxCustomToolbar *AToolbar) const
{
    return TtvxSliceGridToolbarItem::SliceOf(AToolbar) && GetExportFilterCollection()->Count() > 0;
}

void TtvxExportToSliceToolbarItem::ExportWith(TtvxCustomToolbar *AToolbar, TtvxCustomExportFilter *AFilter) const
{
    if (TtvxSlice *slice = TtvxSliceGridToolbarItem::SliceOf(AToolbar); slice)
        TtvxSliceGridToolbarItem::SliceGridOf(AToolbar)->DoExport(AFilter);
}

#pragma once
// Conditional formatting of a measure's cells: an ordered collection of rules, each of which
// accepts a cell and either gives a style to merge into the cell's or draws in the cell itself.

#include "slice/tvxMeasureCell.h"

#include "engine/tvxThemeStyle.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/OwnedList.h"
#include "engine/tvxAlerts.h"

#include <functional>
#include <memory>
#include <vector>

class TtvxCustomHighlights;
class TtvxMeasureField;
class TtvxRange;
class TtvxXMLItem;

enum TtvxHighlightApplyToEnum : quint8 { hatCells, hatTotals, hatGrandTotal };
using TtvxHighlightApplyTo = TtvxEnumSet<TtvxHighlightApplyToEnum, 3>;

// The kind of a cell a rule may apply to.
TtvxHighlightApplyToEnum HighlightKindOf(const TtvxMeasureCell &ACell);

class TtvxCustomHighlight : public TPersistent {
public:
    explicit TtvxCustomHighlight(TtvxCustomHighlights *ACollection = nullptr);
    ~TtvxCustomHighlight() override;

    // The class name the registry and the layout files know the rule by.
    virtual QString ClassName() const = 0;
    TtvxCustomHighlights *Collection() const { return FCollection; }
    TtvxCustomThemeStyle *Style() const { return FStyle.get(); }
    void SetStyle(const TtvxCustomThemeStyle *Value);
    TtvxHighlightApplyTo ApplyTo() const { return FApplyTo; }
    void SetApplyTo(TtvxHighlightApplyTo Value);
    // Whether the rule applies to the cell's kind at all.
    bool AppliesTo(const TtvxMeasureCell &ACell) const { return FApplyTo.Contains(HighlightKindOf(ACell)); }
    // A number naming the rule while it lives in this process, and no other rule ever: how
    // printed cells refer to the rules that draw in them (FindLiveHighlight).
    quint64 LiveId() const { return FLiveId; }

    virtual void StyleChanged() { DoChange(); }
    // The rule draws in the cell itself (DrawValue) instead of giving a style.
    virtual bool CustomDrawn() const { return false; }
    // The cell's own text and image are not drawn.
    virtual bool HideValue() const { return false; }
    virtual QString AsString() const { return {}; }
    virtual bool AcceptValue(const Variant &AValue) const;
    // A sample of the rule for the rule lists.
    virtual void DrawExample(TCanvas &ACanvas, const TRect &ARect) const;
    // Draws into the cell; may move ARect's left edge and clear the two flags.
    virtual void DrawValue(TCanvas &ACanvas, int AScale, TRect &ARect, const TtvxMeasureCell *ACell,
                           bool &CanDrawImage, bool &CanDrawText) const;
    virtual const TtvxCustomThemeStyle *GetStyleFor(const TtvxMeasureCell *ACell) const;
    virtual void SaveToXML(TtvxXMLItem *AItem) const;
    virtual void LoadFromXML(TtvxXMLItem *AItem);

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent *Dest) const override;
    // Tells the collection and the listener, unless an update is open.
    void DoChange();

private:
    friend class TtvxCustomHighlights;
    TtvxCustomHighlights *FCollection; // not owned
    std::unique_ptr<TtvxCustomThemeStyle> FStyle;
    TtvxHighlightApplyTo FApplyTo{hatCells};
    int FUpdateCount = 0;
    quint64 FLiveId; // this rule's number among the live ones
};

// The rule of that number while it lives in this process; nullptr once it is gone, and for a
// number kept from an earlier run (numbering starts at a random point in every run).
TtvxCustomHighlight *FindLiveHighlight(quint64 AId);

// Cells whose value matches a range (equal to, between, greater than...).
class TtvxRangeHighlight : public TtvxCustomHighlight {
public:
    explicit TtvxRangeHighlight(TtvxCustomHighlights *ACollection = nullptr);
    ~TtvxRangeHighlight() override;

    QString ClassName() const override { return QStringLiteral("TtvxRangeHighlight"); }
    static QString GetCaptionForEditor();
    TtvxRange *Range() const { return FRange.get(); }
    QString AsString() const override;
    bool AcceptValue(const Variant &AValue) const override;
    void SaveToXML(TtvxXMLItem *AItem) const override;
    void LoadFromXML(TtvxXMLItem *AItem) override;

protected:
    void AssignTo(TPersistent *Dest) const override;

private:
    std::unique_ptr<TtvxRange> FRange;
};

// The registered rule classes, in registry order: how layouts and editors make rules by name.
struct TtvxHighlightClass {
    QString ClassName;
    std::function<std::unique_ptr<TtvxCustomHighlight>(TtvxCustomHighlights *ACollection)> Create;
    std::function<QString()> GetCaptionForEditor;
};
void RegisterHighlightClass(const TtvxHighlightClass &AClass);
// The class of exactly that name (case-sensitive); nullptr when none.
const TtvxHighlightClass *FindHighlightClass(const QString &AName);
const std::vector<TtvxHighlightClass> &HighlightClasses();

// An ordered collection of rules; owns them.
class TtvxCustomHighlights : public TPersistent {
public:
    TtvxCustomHighlights();
    ~TtvxCustomHighlights() override;

    int Count() const { return FItems.Count(); }
    TtvxCustomHighlight *Items(int AIndex) const { return FItems.Items(AIndex); }
    // A new rule of the class, last in the collection.
    TtvxCustomHighlight *Add(const TtvxHighlightClass &AClass);
    template <class T>
    T *Add()
    {
        return static_cast<T *>(Append(std::make_unique<T>(this)));
    }
    void Delete(int AIndex);
    // The rule at AFrom goes to position ATo, the ones between close up; EListError outside.
    void Move(int AFrom, int ATo);
    void Clear();
    void Assign(const TPersistent *Source) override;
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    // A rule changed (nullptr: the collection itself).
    virtual void Update(TtvxCustomHighlight *AItem);
    void SaveToXML(TtvxXMLItem *AParent) const;
    // The rules of a "HIGHLIGHTS" element; unknown rule classes are skipped.
    void LoadFromXML(TtvxXMLItem *AItem);

    // --- what statistic-based rules read of a cell ---
    virtual double GetFloatValue(const TtvxMeasureCell *ACell) const;
    // The minimum (AMax: maximum) of the cell's row group (AByCol: column group).
    virtual double GetBound(const TtvxMeasureCell *ACell, bool AMax, bool AByCol) const;
    double GetPercentValue(const TtvxMeasureCell *ACell, bool AByCol, double APercent) const;
    virtual double GetPercentile(const TtvxMeasureCell *ACell, bool AByCol, double APercentile) const;

    TNotifyEvent OnChange;

private:
    TtvxCustomHighlight *Append(std::unique_ptr<TtvxCustomHighlight> AItem);

    TOwnedList<TtvxCustomHighlight> FItems;
    int FUpdateCount = 0;
};

// What a view does with a cell's rules, in order: a rule that accepts the value and applies to
// the cell's kind either merges its style into AStyle (set values of later rules win) or, when
// it draws in the cell itself, is listed in ACustomDrawn for DrawValue.
void ApplyHighlightRules(const TtvxCustomHighlights *ARules, const TtvxMeasureCell &ACell,
                         TtvxCustomThemeStyle *AStyle, std::vector<TtvxCustomHighlight *> &ACustomDrawn);

// The rules of one measure: the statistic queries read the measure's cells.
class TtvxMeasureHighlights : public TtvxCustomHighlights {
public:
    explicit TtvxMeasureHighlights(TtvxMeasureField *AMeasure) : FMeasure(AMeasure) {}

    TtvxMeasureField *Measure() const { return FMeasure; }
    double GetFloatValue(const TtvxMeasureCell *ACell) const override;
    double GetBound(const TtvxMeasureCell *ACell, bool AMax, bool AByCol) const override;
    double GetPercentile(const TtvxMeasureCell *ACell, bool AByCol, double APercentile) const override;

private:
    // Reads the statistics record of the cell's row or column group (with APercentile, when
    // given, computed first); false when there is none (the cell stands in the grand total of
    // the varied axis).
    bool GroupOf(const TtvxMeasureCell *ACell, bool AByCol, const double *APercentile, double &AValue,
                 const std::function<double(const struct TtvxCellStatisticsRecord &, bool ABase)> &ARead) const;

    TtvxMeasureField *FMeasure; // not owned: the owner
};

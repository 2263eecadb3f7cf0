/*
 * Names fixed slots of a theme style set: each accessor returns GetStyle at a constant index.
 * GetLastStyleIndex bounds the slots each set uses. The slice set extends the grid set, so its
 * indices 0 to 7 are the grid's and 8 to 12 are its own, while the popup set numbers its own 0 to
 * 2. The friend declarations let the base style-set class reach the protected members.
 */
#pragma once
// The style sets of the views: eight styles of every grid, thirteen of the slice grid,
// three of the popup windows.

#include "engine/tvxThemeStyle.h"

// Slots 0 to 7. The accessor indices, GetLastStyleIndex and the name-key table in the .cpp must
// all agree.
class TtvxCustomGridStyles : public TtvxCustomThemeStyles {
public:
    TtvxCustomThemeStyle *CaptionArea() const { return GetStyle(0); }
    TtvxCustomThemeStyle *HeaderArea() const { return GetStyle(1); }
    TtvxCustomThemeStyle *HeaderCells() const { return GetStyle(2); }
    TtvxCustomThemeStyle *HeaderCellsSelected() const { return GetStyle(3); }
    TtvxCustomThemeStyle *DataArea() const { return GetStyle(4); }
    TtvxCustomThemeStyle *DataCells() const { return GetStyle(5); }
    TtvxCustomThemeStyle *DataCellsSelected() const { return GetStyle(6); }
    TtvxCustomThemeStyle *StatusArea() const { return GetStyle(7); }

    QString GetStyleName(int Index) const override;
    // Also caps GetStyleName, so indices above 7 are named by their number.
    int GetLastStyleIndex() const override { return 7; }
    void SetDefaultColors() override;

protected:
    friend class TtvxCustomThemeStyles;
    using TtvxCustomThemeStyles::TtvxCustomThemeStyles;
};

// Slots 8 to 12 follow the inherited ones, and GetLastStyleIndex rises to 12 to include them.
class TtvxSliceGridStyles : public TtvxCustomGridStyles {
public:
    TtvxCustomThemeStyle *ActiveDimension() const { return GetStyle(8); }
    TtvxCustomThemeStyle *InactiveDimension() const { return GetStyle(9); }
    TtvxCustomThemeStyle *Measure() const { return GetStyle(10); }
    TtvxCustomThemeStyle *DataCellsTotals() const { return GetStyle(11); }
    TtvxCustomThemeStyle *FieldsItem() const { return GetStyle(12); }

    int GetLastStyleIndex() const override { return 12; }
    void SetDefaultColors() override;

protected:
    friend class TtvxCustomThemeStyles;
    using TtvxCustomGridStyles::TtvxCustomGridStyles;
};

// Independent of the grid sets: its slot 0 is Footer, not CaptionArea.
class TtvxPopupStyles : public TtvxCustomThemeStyles {
public:
    TtvxCustomThemeStyle *Footer() const { return GetStyle(0); }
    TtvxCustomThemeStyle *DataItem() const { return GetStyle(1); }
    TtvxCustomThemeStyle *DataItemSelected() const { return GetStyle(2); }

    int GetLastStyleIndex() const override { return 2; }
    void SetDefaultColors() override;

protected:
    friend class TtvxCustomThemeStyles;
    using TtvxCustomThemeStyles::TtvxCustomThemeStyles;
    // The popup set keeps its styles out of the index numbering.
    void StoreStyle(int, TtvxCustomThemeStyle *) override {}
};

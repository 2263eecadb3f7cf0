#pragma once
// Theme styles: a text colour, a fill colour, an optional second colour with a gradient
// direction and a font; indexed sets of them owned by a control. Kept below the slice
// engine because highlight rules carry a style and draw with DrawStyledBackground.

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/Object.h"

#include <functional>
#include <memory>
#include <vector>

class TtvxXMLItem;
class TtvxCustomThemeStyles;

enum TtvxThemeGradientDirection : quint8 {
    tgdNone, tgdHorizontal, tgdVertical, tgdHorizontalCenter, tgdVerticalCenter, tgdDiagonal1, tgdDiagonal2,
    tgdDiagonal1Center, tgdDiagonal2Center, tgdCorner1, tgdCorner2, tgdCorner3, tgdCorner4, tgdCenter
};

using TNotifyEvent = std::function<void(TObject *Sender)>;

class TtvxCustomThemeStyle : public TPersistent {
public:
    explicit TtvxCustomThemeStyle(TtvxCustomThemeStyles *AOwner = nullptr);
    ~TtvxCustomThemeStyle() override;
    TtvxCustomThemeStyle(const TtvxCustomThemeStyle &) = delete;
    TtvxCustomThemeStyle &operator=(const TtvxCustomThemeStyle &) = delete;

    TColor FillColor() const { return FFillColor; }
    virtual void SetFillColor(TColor Value);
    TColor GradientColor() const { return FGradientColor; }
    virtual void SetGradientColor(TColor Value);
    TtvxThemeGradientDirection GradientDirection() const { return FGradientDirection; }
    void SetGradientDirection(TtvxThemeGradientDirection Value);
    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor Value);
    TFont *Font() const { return FFont.get(); }
    virtual void SetFont(const TFont *Value);
    int Index() const { return FIndex; }
    TtvxCustomThemeStyles *Owner() const { return FOwner; }

    virtual bool IsEqual(const TtvxCustomThemeStyle *AStyle) const;
    virtual void MergeWith(const TtvxCustomThemeStyle *AStyle);
    virtual void SaveToXML(TtvxXMLItem *AItem) const;
    virtual void LoadFromXML(TtvxXMLItem *AItem);
    // Sets the colours and direction without a change signal; ResetFont copies the owner control's font.
    void Update(TColor AFillColor, TColor AGradientColor, TColor AFontColor, TtvxThemeGradientDirection AGradientDirection,
                bool ResetFont);

    TNotifyEvent OnChange;

    // Same name, size, style flags, height, pitch and character set (the colour is not compared).
    static bool FontsEqual(const TFont &A, const TFont &B);

protected:
    virtual void Changed();
    void AssignTo(TPersistent *Dest) const override;

private:
    friend class TtvxCustomThemeStyles;

    TtvxCustomThemeStyles *FOwner;  // not owned
    TColor FFillColor = clNone;
    std::unique_ptr<TFont> FFont;
    TColor FGradientColor = clNone;
    TtvxThemeGradientDirection FGradientDirection = tgdNone;
    TColor FTextColor = clNone;
    int FIndex = -1;  // position in the owning set, -1 when not in a set
};

// What a style set needs of the control that owns it, so that this layer stays free of widgets.
class ItvxThemeStylesOwner {
public:
    virtual ~ItvxThemeStylesOwner() = default;
    virtual const TFont &StylesOwnerFont() const = 0;
    // True while the control is being read from a stored form.
    virtual bool StylesOwnerLoading() const { return false; }
    // A style changed: repaint.
    virtual void StylesOwnerInvalidate() = 0;
};

class TtvxCustomThemeStyles : public TPersistent {
public:
    ~TtvxCustomThemeStyles() override;
    TtvxCustomThemeStyles(const TtvxCustomThemeStyles &) = delete;
    TtvxCustomThemeStyles &operator=(const TtvxCustomThemeStyles &) = delete;

    // A set of the given class, fully built (its styles created and given their defaults).
    template <class T>
    static std::unique_ptr<T> Create(ItvxThemeStylesOwner *AOwner)
    {
        std::unique_ptr<T> s(new T(AOwner));
        s->FNewOfSameClass = [] { return std::unique_ptr<TtvxCustomThemeStyles>(Create<T>(nullptr)); };
        s->Construct();
        return s;
    }
    // A new, fully built set of this set's own class with no owner control: what an
    // exporter keeps as its copy of a grid's styles.
    std::unique_ptr<TtvxCustomThemeStyles> NewOfSameClass() const { return FNewOfSameClass(); }

    virtual TtvxCustomThemeStyle *GetStyle(int Index) const;
    virtual QString GetStyleName(int Index) const;
    virtual void SetStyle(int Index, const TtvxCustomThemeStyle *Value);
    virtual void StyleChanged(TtvxCustomThemeStyle *AStyle);
    virtual void SetDefaultColors() {}
    virtual int GetFirstStyleIndex() const { return 0; }
    virtual int GetLastStyleIndex() const { return -1; }
    int FirstStyleIndex() const { return GetFirstStyleIndex(); }
    int LastStyleIndex() const { return GetLastStyleIndex(); }

    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    void UpdateFonts();
    ItvxThemeStylesOwner *Owner() const { return FOwner; }

protected:
    explicit TtvxCustomThemeStyles(ItvxThemeStylesOwner *AOwner);
    // Runs once the most derived constructor is done: creates the styles and their defaults.
    void Construct();
    virtual std::unique_ptr<TtvxCustomThemeStyle> CreateStyle() { return std::make_unique<TtvxCustomThemeStyle>(this); }
    virtual void StoreStyle(int Index, TtvxCustomThemeStyle *AStyle);
    void AssignTo(TPersistent *Dest) const override;

private:
    friend class TtvxCustomThemeStyle;

    ItvxThemeStylesOwner *FOwner;  // not owned; may be null
    bool FParentFont = true;
    std::unique_ptr<TtvxCustomThemeStyles> (*FNewOfSameClass)() = nullptr; // set by Create<T>
    std::vector<std::unique_ptr<TtvxCustomThemeStyle>> FStyles;  // index - first index
};

// Fills rect as the style says: its gradient when it has a direction, else its fill colour.
void DrawStyledBackground(TCanvas &ACanvas, const TRect &ARect, const TtvxCustomThemeStyle &AStyle);

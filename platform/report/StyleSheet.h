#pragma once
// A style sheet: named styles, each a list of named items with a fill colour, a
// font colour and style, and a frame; applied to memos by item name. Its XML form:
//   <stylesheet><style Name="Gray"><item Name="cell" Color=".." Font.Color=".."
//     Font.Style=".." Frame.Color=".." Frame.Typ="15"/>...</style>...</stylesheet>

#include "platform/report/ReportTypes.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class TrpxMemoView;

struct TrpxStyleItem {
    QString Name;
    TColor Color = clNone;
    TColor FontColor = clBlack;
    int FontStyle = 0;
    std::optional<TColor> FrameColor;
    int FrameTyp = 15;

    void ApplyTo(TrpxMemoView &AMemo) const;
    void TakeFrom(const TrpxMemoView &AMemo);
};

struct TrpxStyle {
    QString Name;
    std::vector<TrpxStyleItem> Items;

    const TrpxStyleItem *Find(const QString &AName) const;
    // The item of that name, added when missing.
    TrpxStyleItem &FindOrAdd(const QString &AName);
};

class TrpxStyles {
public:
    int Count() const { return int(FStyles.size()); }
    TrpxStyle &Item(int AIndex) { return FStyles.at(size_t(AIndex)); }
    const TrpxStyle &Item(int AIndex) const { return FStyles.at(size_t(AIndex)); }
    TrpxStyle *Find(const QString &AName);
    TrpxStyle &FindOrAdd(const QString &AName);
    void Clear() { FStyles.clear(); }

    // Raises ERpxError for malformed XML.
    void LoadFromXml(const QByteArray &AXml);
    QByteArray SaveToXml() const;
    void LoadFromFile(const QString &AFileName);
    void SaveToFile(const QString &AFileName) const;

private:
    std::vector<TrpxStyle> FStyles;
};

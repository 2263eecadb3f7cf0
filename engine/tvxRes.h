#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TBitmap;
class TImageList;
class TStream;

// The parts of a date and of a time that derived fields show.
enum TtvxDateType : quint8 {
    odt_None,
    odt_Year,
    odt_Month,
    odt_Day,
    odt_DayOfWeek,
    odt_Quarter,
    odt_WeekNumber,
    odt_DayOfYear,
};
inline constexpr int tvxDateTypeCount = 8;

enum TtvxTimeType : quint8 {
    ott_None,
    ott_Hour,
    ott_Minute,
    ott_Second,
    ott_Millisecond,
};
inline constexpr int tvxTimeTypeCount = 5;

// Enumeration values to text keys and to the name prefixes of derived fields
// (index 0 of each is empty). The date-part prefix of the day of week keeps its
// historical spelling: the names are stored in cube and layout files.
extern const char *const tvxDatePathCaptionKeys[tvxDateTypeCount];
extern const char *const tvxDatePathPrefixes[tvxDateTypeCount];
extern const char *const tvxTimePathCaptionKeys[tvxTimeTypeCount];
extern const char *const tvxTimePathPrefixes[tvxTimeTypeCount];
// Indexed by the ordinal of the aggregate function (sum, count, min, max, avg, mul,
// variance, std dev, variance S, std dev S, function, count of unique, first value,
// list of unique, last value, function on details), each shifted by one.
inline constexpr int tvxAgrFuncTableSize = 17;
extern const char *const tvxAgrFuncCaptionKeys[tvxAgrFuncTableSize];
extern const char *const tvxAgrFuncPrefixKeys[tvxAgrFuncTableSize];

// The process-wide table of texts looked up by key, and the engine's image lists.
class TtvxResources {
public:
    TtvxResources();
    ~TtvxResources();
    TtvxResources(const TtvxResources &) = delete;
    TtvxResources &operator=(const TtvxResources &) = delete;

    // The text under StrName (any case), else StrName itself; a first "!" is removed.
    QString Get(const QString &StrName) const;
    QString GetAnsi(const QString &StrName) const { return Get(StrName); }
    void AddW(const QString &Ref, const QString &Str);
    void Add(const QString &Ref, const QString &Str) { AddW(Ref, Str); }
    void AddStrings(const QString &Str);
    void AddXML(const QByteArray &Str);
    void LoadFromStream(TStream &Stream);
    void LoadFromFile(const QString &FileName);
    void Clear();
    int Count() const { return int(FValues.size()); }
    // Position of a key's text in the order keys were first added; -1 when absent.
    int IndexOfKey(const QString &Key) const;

    const QStringList &Languages() const { return FLanguages; }
    const QString &HelpFile() const { return FHelpFile; }
    quint32 CodePage() const { return FCP; }

    // A new bitmap of the bitmap resource of that name, fuchsia being its
    // transparent colour; an empty bitmap when there is no such resource.
    std::unique_ptr<TBitmap> LoadBitmap(const QString &ResourceName) const;
    void LoadBitmap(TBitmap &ABitmap, const QString &ResourceName) const;
    // Cuts a strip of 16-pixel button cells, row by row, alternately into the
    // main and the disabled button lists (emptied first with AClear).
    void SetButtonImages(TBitmap *Images, bool AClear);
    // Cuts every 16-pixel cell of a strip into the script image list.
    void SetObjectImages(TBitmap *Images, bool AClear);
    TImageList *ScriptImages() const { return FScriptImages.get(); }
    // Captions put into controls, and texts read back from them, pass through these.
    static QString ToControlText(const QString &S) { return S; }
    static QString FromControlText(const QString &S) { return S; }

    // Image lists, each cut from its bitmap resource on its first request.
    TImageList *ToolImages();
    TImageList *ChartImages();
    TImageList *FieldsImages();
    TImageList *FRImages();
    TImageList *PopupUtilImages();
    TImageList *HighlightsImages();
    TImageList *ContinuousHighlightsImages();
    TImageList *MainButtonImages();
    TImageList *DisabledButtonImages();
    TBitmap *GetFRBitmap(int BitmapIndex);
    void Help(void *Sender) { (void)Sender; }

private:
    TImageList *Loaded(TImageList *AList, const char *AResourceName);
    void FillLanguages();

    std::unique_ptr<TImageList> FDisabledButtonImages, FMainButtonImages, FScriptImages, FToolmages, FChartImages,
        FPopupUtilImages, FFRImages, FFieldsImages, FHighlightsImages, FContinuousHighlightsImages;
    QHash<QString, int> FNames;   // case-folded key -> index into FValues
    std::vector<QString> FValues; // texts in the order keys were first added
    QStringList FLanguages;       // language files found in the program folder
    QString FHelpFile;
    std::unique_ptr<TBitmap> FFRBitmaps[4]; // single images of the report list, made on request
    quint32 FCP = 0;                        // code page of the last table loaded
};

// The engine's bitmap resources (the strips its image lists are cut from),
// drawn in code: "TVXGRID", "TVXCHART", "TVXFIELDS", "TVXFRIMAGES",
// "tvxPopupUtils", "TVXHIGHLIGHTS", "TVXIMAGEHIGHLIGHT" and "TVXBUTTONS".
void tvxRegisterBitmapResources();

// The one resources object, made and filled with the built-in tables on first use.
TtvxResources *GetResources();
QString ResourceStringById(int Id);
// The built-in tables in load order: engine, designer and export texts (XML bytes).
QByteArray tvxBuiltInTable(int AIndex);
inline constexpr int tvxBuiltInTableCount = 3;

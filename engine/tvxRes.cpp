/*
 * Keeps the process's texts in a key table that ignores case, and cuts the engine's image lists
 * from bitmap resources drawn in code. GetResources makes the one object on first use. Its
 * constructor registers the bitmap resources and lists the language files, then the built-in XML
 * tables are loaded in order. A later table replaces the texts of keys an earlier one already had.
 * Get looks texts up and falls back to the key itself; each image list stays empty until first
 * asked for, and is then filled once.
 */
#include "engine/tvxRes.h"

#include "engine/tvxXml.h"

#include "platform/graphics/ImageList.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProcessObjects.h"
#include "platform/rtl/Stream.h"

#include <QDir>
#include <QFile>

// --- enumeration tables ---

const char *const tvxDatePathCaptionKeys[tvxDateTypeCount] = {
    "", "SYearPrefix", "SMonthPrefix", "SDayPrefix", "SDayOfWeekPrefix", "SQuarterPrefix", "SWeekNumberPrefix",
    "SDayOfYearPrefix"};
const char *const tvxDatePathPrefixes[tvxDateTypeCount] = {
    "", "#Year_", "#Month_", "#Day_", "#DayOfWeeek_", "#Quarter_", "#WeekNumber_", "#DayOfYear_"};
const char *const tvxTimePathCaptionKeys[tvxTimeTypeCount] = {
    "", "SHourPrefix", "SMinutePrefix", "SSecondPrefix", "SMillisecondPrefix"};
const char *const tvxTimePathPrefixes[tvxTimeTypeCount] = {"", "#Hour_", "#Minute_", "#Second_", "#Millisecond_"};
const char *const tvxAgrFuncCaptionKeys[tvxAgrFuncTableSize] = {
    "", "sSumCaption", "sCountCaption", "sMinCaption", "sMaxCaption", "sAvgCaption", "sMulCaption",
    "sVarianceCaption", "sStdDevCaption", "sVarianceSCaption", "sStdDevSCaption", "sFuncCaption",
    "sCountOfUniqueCaption", "sFirstValue", "sListOfUniqueCaption", "sLastValue", "sFuncDetCaption"};
const char *const tvxAgrFuncPrefixKeys[tvxAgrFuncTableSize] = {
    "", "sSumPrefix", "sCountPrefix", "sMinPrefix", "sMaxPrefix", "sAvgPrefix", "sMulPrefix",
    "sVariancePrefix", "sStdDevPrefix", "sVarianceSPrefix", "sStdDevSPrefix", "sFuncPrefix",
    "sCountOfUniquePrefix", "sFirstValuePrefix", "sListOfUniquePrefix", "sLastValuePrefix", "sFuncDetPrefix"};

namespace {

QString KeyOf(const QString &AName)
{
    // Case folding makes lookups ignore case, so "sOK" and "SOK" share one entry.
    return AName.toCaseFolded();
}

// The process's texts: the built-in tables, loaded when first asked for.
struct TtvxProcessResources {
    TtvxProcessResources()
    {
        // AddW replaces earlier texts, so a key that appears in a later table takes that table's
        // text.
        for (int i = 0; i < tvxBuiltInTableCount; ++i)
            FResources.AddXML(tvxBuiltInTable(i));
    }
    TtvxResources FResources;
};

} // namespace

// --- process-wide access ---

TtvxResources *GetResources()
{
    // Every caller receives the same process object and so shares one table.
    return &TProcessObjects::Get<TtvxProcessResources>().FResources;
}

QString ResourceStringById(int Id)
{
    // The key is the number in decimal: 42 looks up "42", and gives back "42" when that key is
    // absent.
    return GetResources()->Get(QString::number(Id));
}

// --- texts ---

TtvxResources::TtvxResources()
    : FDisabledButtonImages(std::make_unique<TImageList>()),
      FMainButtonImages(std::make_unique<TImageList>()),
      FToolmages(std::make_unique<TImageList>()),
      FChartImages(std::make_unique<TImageList>()),
      FPopupUtilImages(std::make_unique<TImageList>(12, 12)),
      FFRImages(std::make_unique<TImageList>()),
      FFieldsImages(std::make_unique<TImageList>()),
      FHighlightsImages(std::make_unique<TImageList>()),
      FContinuousHighlightsImages(std::make_unique<TImageList>()),
      FHelpFile(QStringLiteral("TVUser.chm"))
{
    // The drawing functions are registered before any list is cut, so Loaded can find its
    // resources.
    tvxRegisterBitmapResources();
    FillLanguages();
}

TtvxResources::~TtvxResources() = default;

QString TtvxResources::Get(const QString &StrName) const
{
    const auto it = FNames.constFind(KeyOf(StrName));
    // A missing key comes back as itself, e.g. Get("sNoSuchKey") gives "sNoSuchKey".
    QString result = it == FNames.constEnd() ? StrName : FValues[size_t(*it)];
    // Only one leading "!" is removed, so "!!a" becomes "!a".
    if (result.startsWith(u'!'))
        result.remove(0, 1);
    return result;
}

int TtvxResources::IndexOfKey(const QString &Key) const
{
    return FNames.value(KeyOf(Key), -1);
}

void TtvxResources::AddW(const QString &Ref, const QString &Str)
{
    const QString key = KeyOf(Ref);
    const auto it = FNames.constFind(key);
    if (it != FNames.constEnd()) {
        FValues[size_t(*it)] = Str; // a repeated key keeps its place
        return;
    }
    // A new key's index is the current size, so the third distinct key gets 2; IndexOfKey returns
    // this index.
    FNames.insert(key, int(FValues.size()));
    FValues.push_back(Str);
}

void TtvxResources::AddStrings(const QString &Str)
{
    // Windows line ends become "\n" before splitting, so no "\r" stays at the end of a text.
    const QStringList lines = QString(Str).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (const QString &line : lines) {
        const int eq = int(line.indexOf(u'='));
        // Lines with no "=", or starting with one, are skipped; only the first "=" splits, so
        // "a=b=c" stores "b=c" under "a".
        if (eq <= 0)
            continue;
        const QString name = line.left(eq);
        const QString text = line.mid(eq + 1);
        // An empty text is skipped, so "a=" leaves an earlier text for "a" in place.
        if (!text.isEmpty())
            Add(name, text);
    }
}

void TtvxResources::AddXML(const QByteArray &Str)
{
    TBytesStream stream(Str);
    LoadFromStream(stream);
}

void TtvxResources::LoadFromStream(TStream &Stream)
{
    TtvxXMLDocument doc;
    doc.LoadFromStream(Stream);
    const TtvxXMLItem *root = doc.Root();
    // A document with another root adds nothing and leaves FCP unchanged.
    if (root->Name() != u"Resources")
        return;
    const QString cp = root->GetProp(QStringLiteral("CodePage"));
    bool ok = false;
    const uint codePage = cp.trimmed().toUInt(&ok);
    // A missing or non-numeric code page throws before any text of this table is added.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(cp));
    FCP = codePage;
    for (int i = 0; i < root->Count(); ++i) {
        const TtvxXMLItem *item = root->GetItems(i);
        if (item->Name() != u"StrRes")
            continue;
        // The table's bytes are UTF-8 read one character per byte; references are
        // resolved a second time, so that a twice-escaped character comes out plain.
        const QString once = item->GetProp(QStringLiteral("Text"));
        const QString text = QString::fromUtf8(UnicodeToCp1252(XMLToStr(once)));
        AddW(item->GetProp(QStringLiteral("Name")), text);
    }
}

void TtvxResources::LoadFromFile(const QString &FileName)
{
    // A missing file is ignored and leaves the table as it was.
    if (!QFile::exists(FileName))
        return;
    TFileStream stream(FileName, fmOpenRead);
    LoadFromStream(stream);
}

void TtvxResources::Clear()
{
    // FCP and the language list are kept.
    FNames.clear();
    FValues.clear();
}

void TtvxResources::FillLanguages()
{
    const QStringList files =
        QDir(ProgramFolder()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &file : files) {
        // "GERMAN.XML" becomes "German"; the first ".xml" found is cut.
        QString name = file.toLower();
        const int dot = int(name.indexOf(QLatin1String(".xml")));
        if (dot >= 0)
            name.remove(dot, 4);
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        FLanguages << name;
    }
    // Sorting again after the case change puts the names in order.
    FLanguages.sort();
}

// --- image lists ---

std::unique_ptr<TBitmap> TtvxResources::LoadBitmap(const QString &ResourceName) const
{
    auto bitmap = std::make_unique<TBitmap>();
    LoadBitmap(*bitmap, ResourceName);
    return bitmap;
}

void TtvxResources::LoadBitmap(TBitmap &ABitmap, const QString &ResourceName) const
{
    const std::unique_ptr<TBitmap> drawn = LoadResourceBitmap(ResourceName);
    // A missing resource gives an empty image, not an error; Loaded relies on its zero height.
    ABitmap.SetImage(drawn ? drawn->Image() : QImage());
    ABitmap.Transparent = true;
    ABitmap.TransparentColor = clFuchsia;
}

namespace {

// The 16-pixel cells of a strip, row by row, each row from the left.
template <class F>
void forEachButtonCell(TBitmap *AImages, F AAddCell)
{
    constexpr int cell = 16;
    const QImage strip = AImages->Image();
    int k = 0;
    for (int y = 0; y < strip.height(); y += cell)
        for (int x = 0; x < strip.width(); x += cell, ++k) {
            TBitmap piece(strip.copy(x, y, cell, cell));
            AAddCell(k, piece);
        }
}

} // namespace

void TtvxResources::SetButtonImages(TBitmap *Images, bool AClear)
{
    if (AClear) {
        FMainButtonImages->Clear();
        FDisabledButtonImages->Clear();
    }
    if (!Images)
        return;
    const TColor transparent = Images->TransparentColor;
    forEachButtonCell(Images, [&](int k, TBitmap &piece) {
        (k % 2 == 0 ? FMainButtonImages : FDisabledButtonImages)->AddMasked(&piece, transparent);
    });
}

void TtvxResources::SetObjectImages(TBitmap *Images, bool AClear)
{
    // Made on first use, so ScriptImages returns null until this has run once.
    if (!FScriptImages)
        FScriptImages = std::make_unique<TImageList>();
    if (AClear)
        FScriptImages->Clear();
    if (!Images)
        return;
    const TColor transparent = Images->TransparentColor;
    forEachButtonCell(Images, [&](int, TBitmap &piece) { FScriptImages->AddMasked(&piece, transparent); });
}

TImageList *TtvxResources::Loaded(TImageList *AList, const char *AResourceName)
{
    // A filled list is returned as it is; a strip with no height leaves the list empty, so the
    // next call tries again.
    if (AList->Count() > 0)
        return AList;
    // Square cells as high as the strip, fuchsia transparent.
    const std::unique_ptr<TBitmap> strip = LoadBitmap(QString::fromLatin1(AResourceName));
    if (strip->Height() > 0) {
        // The cells are square and as wide as the strip is high: a 16-high strip gives 16 x 16
        // cells, the popup strip 12 x 12.
        AList->SetSize(strip->Height(), strip->Height());
        AList->AddMasked(strip.get(), clFuchsia);
    }
    return AList;
}

TImageList *TtvxResources::ToolImages() { return Loaded(FToolmages.get(), "TVXGRID"); }
TImageList *TtvxResources::ChartImages() { return Loaded(FChartImages.get(), "TVXCHART"); }
TImageList *TtvxResources::FieldsImages() { return Loaded(FFieldsImages.get(), "TVXFIELDS"); }
TImageList *TtvxResources::FRImages() { return Loaded(FFRImages.get(), "TVXFRIMAGES"); }
TImageList *TtvxResources::PopupUtilImages() { return Loaded(FPopupUtilImages.get(), "tvxPopupUtils"); }
TImageList *TtvxResources::HighlightsImages() { return Loaded(FHighlightsImages.get(), "TVXHIGHLIGHTS"); }
TImageList *TtvxResources::ContinuousHighlightsImages()
{
    return Loaded(FContinuousHighlightsImages.get(), "TVXIMAGEHIGHLIGHT");
}

TImageList *TtvxResources::MainButtonImages()
{
    // The button strip fills both the main and the disabled list.
    if (FMainButtonImages->Count() == 0) {
        const std::unique_ptr<TBitmap> strip = LoadBitmap(QStringLiteral("TVXBUTTONS"));
        // AClear empties both lists first, so the disabled list is rebuilt together with the main
        // one.
        SetButtonImages(strip.get(), true);
    }
    return FMainButtonImages.get();
}

TImageList *TtvxResources::DisabledButtonImages()
{
    // Only MainButtonImages or SetButtonImages fill this list; asked for before either has run, it
    // is empty.
    return FDisabledButtonImages.get();
}

TBitmap *TtvxResources::GetFRBitmap(int BitmapIndex)
{
    // Only the first four images of the report list are kept here.
    if (BitmapIndex < 0 || BitmapIndex > 3)
        return nullptr;
    std::unique_ptr<TBitmap> &slot = FFRBitmaps[BitmapIndex];
    if (!slot) {
        TImageList *list = FRImages();
        // An index the list lacks gives a blank 16 x 16 bitmap; either way the result is stored
        // and reused.
        slot = BitmapIndex < list->Count() ? std::make_unique<TBitmap>(list->GetImage(BitmapIndex))
                                           : std::make_unique<TBitmap>(16, 16);
        slot->Transparent = true;
    }
    return slot.get();
}

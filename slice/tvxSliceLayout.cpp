// The slice's layout stream: the XML document it writes, and the reading of
// every generation of layout (XML of version 2 here, version 1 and the legacy
// binary form in their own units).
#include "slice/tvxSlice.h"

#include "slice/tvxSliceLayout.h"
#include "slice/tvxSliceScript.h"
#include "slice/tvxTopNs.h"

#include "engine/tvxCube.h"
#include "engine/tvxError.h"
#include "engine/tvxFilters.h"
#include "engine/tvxXml.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <QtEndian>

#include <utility>

namespace {

// All three optional parts, so the snapshot taken before a load brings back groups, filters and
// charts on a rollback.
const TtvxItemsForStoreWithSlice AllStoreItems{tvxiss_Groups, tvxiss_Filters, tvxiss_Charts};

// Sets the slice's loading flag for the life of one read, whatever way it ends.
class LoadingFlag {
public:
    // The previous flag is kept, so when one load runs inside another the outer load's flag comes
    // back, not false.
    explicit LoadingFlag(TtvxSlice &ASlice) : FSlice(ASlice), FWas(ASlice.Loading()) { FSlice.SetLoading(true); }
    ~LoadingFlag() { FSlice.SetLoading(FWas); }

private:
    TtvxSlice &FSlice;
    bool FWas;
};

bool IsIdentChar(QChar c)
{
    // Letters, digits and underscore count as part of an identifier; used to tell a standalone
    // "end." from the end of a longer word.
    return c.isLetterOrNumber() || c == u'_';
}

// Whether a slice document ends with its root's end tag, or is one empty root element. The XML
// reader keeps a document that stops between two tags as far as it goes, so a layout cut short
// would load without its later parts.
bool EndsWithRootEnd(const QByteArray &ADocument)
{
    // Works on a copy. Example: "...</slice>\n" followed by NULs: the NULs are dropped, the
    // whitespace trimmed, the tag reads "/slice", and the answer is true.
    QByteArray text = ADocument;
    while (text.endsWith('\0')) // trailing NULs carry nothing
        text.chop(1);
    text = text.trimmed();
    const qsizetype open = text.lastIndexOf('<');
    if (open < 0 || !text.endsWith('>'))
        return false;
    // The text between the last '<' and the final '>', trimmed and lower-cased, so "</Slice >"
    // gives "/slice".
    const QByteArray tag = text.mid(open + 1, text.size() - open - 2).trimmed().toLower();
    if (tag == "/slice")
        return true;
    // "<slice .../>" as the only element: nothing after the declaration but the root.
    return tag.endsWith('/') && (tag.startsWith("slice ") || tag == "slice/") &&
           text.left(open).trimmed().endsWith("?>");
}

} // namespace

// --- writing ---

void TtvxSlice::SaveToXML(TtvxXMLDocument &XMLDoc, TtvxItemsForStoreWithSlice AStoreItems)
{
    // Cleared first, so the document holds only what follows.
    XMLDoc.Clear();
    TtvxXMLItem *root = XMLDoc.Root();
    root->SetName(QStringLiteral("slice"));
    // Version 2 makes LoadFromXML dispatch each element by name; a missing or lower version goes
    // to LoadVersion1.
    root->SetIntProp(QStringLiteral("version"), 2);
    root->SetProp(QStringLiteral("timestamp"), DateTimeToStr(Now()));

    TtvxXMLItem *script = root->Add(QStringLiteral("Script"));
    script->SetProp(QStringLiteral("ScriptLanguage"), GetScriptLanguage());
    script->SetProp(QStringLiteral("Code"), GetScript()->Text());

    // The reader dispatches on each element's name, so the order written here is not needed for
    // loading.
    FSliceFields->SaveToXML(root->Add(QStringLiteral("fields")));
    FPageContainer->SaveToXML(root->Add());
    FXAxisContainer->SaveToXML(root->Add());
    FYAxisContainer->SaveToXML(root->Add());
    FMeasuresContainer->SaveToXML(root->Add());
    FTopNs->SaveToXML(root->Add(QStringLiteral("topn")));

    TtvxXMLItem *selection = root->Add(QStringLiteral("selection"));
    selection->SetIntProp(QStringLiteral("col"), FSelectedCol);
    selection->SetIntProp(QStringLiteral("row"), FSelectedRow);
    selection->SetIntProp(QStringLiteral("measure"), FSelectedMeasure);

    TtvxXMLItem *options = root->Add(QStringLiteral("options"));
    options->SetBoolProp(QStringLiteral("HideColZeros"), FHideColZeros);
    options->SetBoolProp(QStringLiteral("HideRowZeros"), FHideRowZeros);

    // Groups are written only when asked for and a cube is attached; the groups element carries
    // its own version and timestamp.
    if (AStoreItems.Contains(tvxiss_Groups) && FCube) {
        TtvxXMLItem *groups = root->Add(QStringLiteral("groups"));
        groups->SetIntProp(QStringLiteral("version"), 2);
        groups->SetProp(QStringLiteral("timestamp"), DateTimeToStr(Now()));
        FCube->SaveGroupsToXMLItem(groups, false);
    }
    if (AStoreItems.Contains(tvxiss_Filters) && FFilterManager)
        FFilterManager->SaveToXMLItem(root->Add());
    if (AStoreItems.Contains(tvxiss_Charts))
        FChartsManager->SaveToXML(root->Add());
}

void TtvxSlice::SaveToStream(TStream *ASliceStream, TtvxItemsForStoreWithSlice AStoreItems)
{
    TtvxXMLDocument doc;
    doc.SetAutoIndent(true);
    SaveToXML(doc, AStoreItems);
    doc.SaveToStream(*ASliceStream);
}

void TtvxSlice::SaveToFile(const QString &AFileName, TtvxItemsForStoreWithSlice AStoreItems)
{
    SaveFileThroughRename(AFileName, [&](TStream &s) { SaveToStream(&s, AStoreItems); });
}

// --- reading ---

bool TtvxSlice::LoadFromFile(const QString &AFileName)
{
    // The callback receives the file name before the file is opened.
    if (OnLayoutFileRead)
        OnLayoutFileRead(this, AFileName);
    TFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
    return LoadFromStream(&stream);
}

bool TtvxSlice::LoadFromStream(TStream *ASliceStream)
{
    // Only a probe: with fewer than two bytes there is nothing to load, so the call answers false
    // with the slice untouched; the position is restored so LoadLayout reads the version from the
    // start.
    const qint64 start = ASliceStream->Position();
    char probe[2];
    if (ASliceStream->Read(probe, 2) < 2)
        return false;
    ASliceStream->SetPosition(start);

    // A layout that stops half way must not leave half a slice: what was there comes back.
    TMemoryStream before;
    // A snapshot of the current layout with all store items, taken before anything changes.
    SaveToStream(&before, AllStoreItems);
    // A failing LoadLayout can leave between StartChange and ApplyChanges, so the change depth and
    // pending changes are restored before the rollback.
    const qint32 depth = FChangeCount;
    const TtvxChangesInSlice pending = FChanges;
    FLayoutWarnings.clear();
    bool loaded = false;
    try {
        loaded = LoadLayout(*ASliceStream);
    } catch (const Exception &e) {
        FChangeCount = depth;
        FChanges = pending;
        FLayoutWarnings.clear();
        before.SetPosition(0);
        // The rollback's own failure is swallowed, so the raised error is the one from the new
        // layout.
        try {
            LoadLayout(before);
        } catch (const Exception &) {
        }
        FLayoutWarnings.clear();
        throw EtvError(0, QStringLiteral("El esquema no es válido: %1").arg(e.Message));
    }
    // What the layout left out is told once it has loaded.
    const QStringList warnings = std::exchange(FLayoutWarnings, {});
    if (OnLayoutWarning)
        for (const QString &w : warnings)
            OnLayoutWarning(this, w);
    return loaded;
}

void TtvxSlice::NoteLayoutWarning(const QString &AMessage)
{
    FLayoutWarnings.append(AMessage);
}

bool TtvxSlice::LoadLayout(TStream &AStream)
{
    LoadingFlag loading(*this);
    quint16 version = 0;
    // The first two bytes are read as a little-endian version word.
    AStream.ReadBuffer(&version, 2);
    version = qFromLittleEndian(version);
    // An XML document opens with "<?", whose two bytes read this way give the number compared
    // here.
    if (version == 0x3F3C) { // "<?"
        // Step back so the document keeps its declaration.
        AStream.Seek(-2, soCurrent);
        // The rest of the stream is read whole, since the same bytes are parsed and then checked
        // for the end tag.
        QByteArray bytes(AStream.Size() - AStream.Position(), '\0');
        AStream.ReadBuffer(bytes.data(), bytes.size());
        TBytesStream document(bytes);
        TtvxXMLDocument doc;
        doc.LoadFromStream(document);
        // Only a "slice" root is checked for truncation; any other root reaches LoadFromXML, which
        // answers false.
        if (doc.Root()->Name() == QLatin1String("slice") && !EndsWithRootEnd(bytes))
            throw EtvError(0, QStringLiteral("está incompleto, termina antes de </slice>"));
        return LoadFromXML(doc);
    }
    // Any other first word is taken as the version of a binary layout.
    return tvx_layout::LoadLegacy(*this, AStream, version);
}

bool TtvxSlice::LoadFromXML(TtvxXMLDocument &XMLDoc)
{
    TtvxXMLItem *root = XMLDoc.Root();
    if (root->Name() != QLatin1String("slice"))
        return false;
    // Clear runs inside the change, so the whole load is applied once at the end.
    StartChange();
    Clear();
    if (root->PropExists(QStringLiteral("version")) && root->GetIntProp(QStringLiteral("version")) >= 2) {
        for (int i = 0; i < root->Count(); ++i)
            ReadLayoutElement(root->Items(i));
    } else {
        tvx_layout::LoadVersion1(*this, root);
    }
    // Filters, both axes and the load flag are applied in one round.
    ApplyChanges({chs_FiltersChanged, chs_CapXAxis, chs_CapYAxis, chs_Load});
    return true;
}

void TtvxSlice::ReadLayoutElement(TtvxXMLItem *AItem)
{
    // Element names not listed below are skipped.
    const QString &name = AItem->Name();
    if (name == QLatin1String("Script")) {
        SetScriptLanguage(AItem->GetProp(QStringLiteral("ScriptLanguage")));
        GetScript()->SetText(AItem->GetProp(QStringLiteral("Code")));
    } else if (name == QLatin1String("fields")) {
        FSliceFields->LoadFromXML(AItem);
    } else if (name == QLatin1String("page_fields")) {
        FPageContainer->LoadFromXML(AItem);
    } else if (name == QLatin1String("xaxis_fields")) {
        FXAxisContainer->LoadFromXML(AItem);
    } else if (name == QLatin1String("yaxis_fields")) {
        FYAxisContainer->LoadFromXML(AItem);
    } else if (name == QLatin1String("measure_fields")) {
        FMeasuresContainer->LoadFromXML(AItem);
    } else if (name == QLatin1String("topn")) {
        FTopNs->LoadFromXML(AItem);
    } else if (name == QLatin1String("selection")) {
        InternalSetSelected(AItem->GetIntProp(QStringLiteral("measure")), AItem->GetIntProp(QStringLiteral("col")),
                            AItem->GetIntProp(QStringLiteral("row")), -1, -1);
    } else if (name == QLatin1String("options")) {
        SetHideColZeros(AItem->GetBoolProp(QStringLiteral("HideColZeros")));
        SetHideRowZeros(AItem->GetBoolProp(QStringLiteral("HideRowZeros")));
    } else if (name == QLatin1String("groups")) {
        if (FCube)
            FCube->LoadGroupsFromXMLItem(AItem, true);
    } else if (name == QLatin1String("filters")) {
        if (FFilterManager)
            FFilterManager->LoadFromXMLItem(AItem);
    } else if (name == QLatin1String("charts")) {
        FChartsManager->LoadFromXML(AItem);
    }
}

// --- procedures of the older layouts ---

namespace tvx_layout {

QString ReplaceProgramEnd(const QString &ABody)
{
    // The first "end." not preceded by an identifier character, in any case, becomes "end;".
    // Example: "begin x := 1 end." gives "begin x := 1 end;", while "legend." is passed over
    // because 'g' comes before it.
    for (qsizetype i = ABody.indexOf(QLatin1String("end."), 0, Qt::CaseInsensitive); i >= 0;
         i = ABody.indexOf(QLatin1String("end."), i + 1, Qt::CaseInsensitive)) {
        if (i > 0 && IsIdentChar(ABody[i - 1]))
            continue;
        return ABody.left(i) + QStringLiteral("end;") + ABody.mid(i + 4);
    }
    return ABody;
}

void InsertGeneratedProcedure(TtvxSlice &ASlice, const QString &AName, const QString &ABody)
{
    TStrings *script = ASlice.GetScript();
    // Both lines go in at 0, so the procedure header inserted next ends up above its body; an
    // empty body becomes "begin end;".
    script->Insert(0, ABody.isEmpty() ? QStringLiteral("begin end;") : ReplaceProgramEnd(ABody));
    script->Insert(0, QStringLiteral("procedure %1(var Result: Variant);").arg(AName));
}

void LeaveOutMeasure(TtvxSlice &ASlice, const QString &ACaption, const QString &AFieldName)
{
    // Queued only; LoadFromStream hands the warnings to OnLayoutWarning after a successful load,
    // and a failed load drops them.
    ASlice.NoteLayoutWarning(
        QStringLiteral("Se omitió la medida \"%1\": el cubo no tiene el campo \"%2\".").arg(ACaption, AFieldName));
}

void UsePascalScript(TtvxSlice &ASlice)
{
    // A script already in PascalScript keeps the measures' script; switching languages clears it.
    if (ASlice.GetScriptLanguage() == QLatin1String("PascalScript"))
        return;
    ASlice.SetScriptLanguage(QStringLiteral("PascalScript"));
    ASlice.MeasuresContainer()->SliceScript()->Clear();
}

} // namespace tvx_layout

#pragma once
// Our report file format (".rp3"): UTF-8 XML.
//
//   <report version="1" Title=".." ScriptLanguage="PascalScript">
//     <variable name="CUBO" value="''"/>
//     <script>procedure Cross1OnBeforePrint(Sender: TrpxComponent); ...</script>
//     <object class="TrpxReportPage" name="Page1" PaperWidth="210" ...>
//       <object class="TrpxBand" name="Title1" Kind="0" Height="40">
//         <object class="TrpxMemoView" name="Memo1" Text="[CUBO]" .../>
//       </object>
//       <object class="TtvxpCrossView" name="Cross1" ...>
//         <value name="Schema">base64 bytes</value>
//       </object>
//     </object>
//   </report>
//
// Properties are attributes (names compared without regard to case, unknown ones
// ignored); binary values are "value" elements holding base64. A file is outside
// input: its size, depth, object count and value sizes are bounded, and anything
// malformed raises ERpxError naming the line.

#include "platform/report/ReportComponent.h"

#include <QByteArray>
#include <QSet>

class QXmlStreamReader;
class QXmlStreamWriter;
class TrpxReport;

constexpr qint64 rpxMaxReportFileSize = 32 * 1024 * 1024;
constexpr int rpxMaxDepth = 32;
constexpr int rpxMaxObjects = 200000;

void rpxReadReport(TrpxReport &AReport, const QByteArray &AData);
QByteArray rpxWriteReport(const TrpxReport &AReport);

// For report values that hold objects (a cross-tab's templates).
class TrpxXmlObjectReader {
public:
    // AReportObjects: the objects read are a report's own, whose names rpxNameFault must
    // take (two of them never share one); otherwise names are taken as they stand.
    explicit TrpxXmlObjectReader(QXmlStreamReader &AReader, bool AReportObjects = false)
        : FReader(AReader), FReportObjects(AReportObjects)
    {
    }
    // Reads the "object" element the reader stands on into AInto (the class must match),
    // creating the objects inside it; the reader ends on the element's end.
    void ReadInto(TrpxComponent &AInto);
    // Creates the object the reader stands on, owned by AOwner.
    TrpxComponent *ReadNew(TComponent *AOwner);
    // Runs Loaded on every object read, parents first.
    void FinishLoading();
    // Ends a document once its root element is read: refuses a broken document or
    // content after the root, then finishes loading the objects read.
    void FinishDocument();
    // An error naming the current line.
    [[noreturn]] void Fail(const QString &AWhy) const;

private:
    void ReadBody(TrpxComponent &AObject, int ADepth);
    TrpxComponent *ReadNewAt(TComponent *AOwner, int ADepth);
    void TakeName(TrpxComponent &AObject, const QString &AName);

    QXmlStreamReader &FReader;
    bool FReportObjects;
    QSet<QString> FNames; // the report's names read so far, case-folded
    int FObjectCount = 0;
    struct TLoaded {
        TrpxComponent *Object;
        qint64 Line; // the line of its element
    };
    std::vector<TLoaded> FLoaded;
};

void rpxWriteObject(QXmlStreamWriter &AWriter, const TrpxComponent &AObject);
// Skips what is not an element (white space, comments) and refuses DTDs; false at the end.
bool rpxNextElement(QXmlStreamReader &AReader);
// Raises ERpxError saying in Spanish that the file is no valid report, on the reader's line,
// and why: AWhy, or what breaks the XML when AWhy is empty.
[[noreturn]] void rpxFail(const QXmlStreamReader &AReader, const QString &AWhy = QString());
// Why the element the reader stands on is refused where it stands: "el elemento X no corresponde aquí."
QString rpxUnexpectedElement(const QXmlStreamReader &AReader);
// Checks a document's root element and fails with ERpxError on any other.
void rpxExpectRoot(QXmlStreamReader &AReader, const QString &ARoot);
// A refusal of the functions above reworded for another kind of document: its opening words
// ("El archivo no es un reporte válido") replaced by AOPENING; any other message as it stands.
QString rpxRefusalAs(const QString &AMessage, const QString &AOpening);

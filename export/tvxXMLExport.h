#pragma once
// The XML exporter in four dialects: the ADO persisted recordset, a .NET DataSet
// with its inline schema and the client-dataset data packet (the raw records of
// the cube, even when a slice is set), and an XML for Analysis execute response
// with the computed cells of a slice.

#include "export/tvxExportFilter.h"
#include "export/tvxExportTarget.h"

#include "platform/rtl/Variant.h"

#include <QStringList>

#include <memory>

class TtvxCommonField;
class TtvxXMLDocument;
class TtvxXMLItem;

enum TtvxXMLFormat { xfRowset, xfDataset, xfDataPacket, xfXMLA };

struct TtvxXMLExportOptions {
    TtvxXMLFormat XMLFormat = xfXMLA;
    bool OpenAfterExport = false;
};

class TtvxXMLExport : public TtvxCustomExportFilter {
public:
    explicit TtvxXMLExport(TComponent *AOwner = nullptr);
    explicit TtvxXMLExport(TtvxNoRegister);
    ~TtvxXMLExport() override;

    QString GetDescription() const override;

    TtvxXMLFormat XMLFormat() const { return FXMLFormat; }
    void SetXMLFormat(TtvxXMLFormat Value) { FXMLFormat = Value; }
    bool OpenAfterExport() const { return FOpenAfterExport; }
    void SetOpenAfterExport(bool Value) { FOpenAfterExport = Value; }

    // The format names the dialog offers: XML for Analysis only with a slice.
    QStringList FormatNames() const;
    // Shows the options dialog; tests and the program's own dialog replace it.
    static std::function<int(TtvxXMLExport *, TtvxXMLExportOptions &)> OptionsDialog;

    // An element or attribute name for a field name: "#" becomes "sysfield_", and
    // characters a name cannot hold are written as _xHHHH_.
    static QString XMLName(const QString &AFieldName);
    // Numbers with ".", dates as ISO date and time with seven fraction digits,
    // Booleans as "true" or "false", anything else as its text.
    static QString XMLValue(const Variant &AValue);
    // A number in the plain notation an xs:decimal takes (0.000001, never 1E-6),
    // with the fewest digits that read back as the double: a decimal the cube holds
    // as a double (a currency) keeps every digit it has.
    static QString DecimalText(double AValue, QChar ASeparator = QLatin1Char('.'));
    // The XML Schema type name of a variant type.
    static QString SchemaTypeName(int AVarType);

protected:
    int ShowModal() override;
    bool Start() override;
    void Run() override;
    void Finish() override;

private:
    void Init();
    void ExportRowset(TtvxXMLDocument &AXML);
    void ExportDataset(TtvxXMLDocument &AXML);
    void ExportDataPacket(TtvxXMLDocument &AXML);
    void ExportXMLA(TtvxXMLDocument &AXML);
    void AddOlapInfo(TtvxXMLItem *ARoot);
    void AddCellData(TtvxXMLItem *ARoot);
    // The visible export columns and their names, made unique within the export.
    void CollectColumns();
    // Writes AXML with one ARecord element per export row inside AContainer (the
    // root, or the root's last child, left empty); the records are written as they
    // are read, their values as attributes (the Rowset and the DataPacket) or as
    // child elements (AAsElements: the DataSet).
    void WriteDocument(const TtvxXMLDocument &AXML, const TtvxXMLItem *AContainer, const QString &ARecord,
                       bool AAsElements, bool AProgress);
    // Writes AXML but its end, where the records go; returns the closing tags.
    QByteArray WriteHead(const TtvxXMLDocument &AXML, const TtvxXMLItem *AContainer);
    void WriteRecords(const QString &ARecord, bool AAsElements, bool AProgress);
    // A record's value as the dialect writes it; false when it has none.
    bool RecordText(int ARecord, int AColumn, bool ASchemaTyped, QString &AText) const;

    TtvxXMLFormat FXMLFormat = xfXMLA;
    std::unique_ptr<TtvxXMLDocument> FXML; // from Start to Finish
    bool FOpenAfterExport = false;
    std::vector<const TtvxCommonField *> FColumns;
    QStringList FColumnNames;
    TtvxExportTarget FTarget;
};

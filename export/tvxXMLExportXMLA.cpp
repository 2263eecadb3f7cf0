// The XML for Analysis dialect: an execute response holding the multidimensional
// dataset schema, the axes' hierarchies and one cell per non-empty value.
#include "export/tvxXMLExport.h"

#include "export/tvxExportCells.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxXml.h"
#include "platform/rtl/Stream.h"

namespace {

// The schema of the multidimensional dataset, as every response carries it. It
// declares all the response holds, so that the dataset is valid against it: the
// schema itself as root's first child, the cube's name in OlapInfo, axes without
// fields, hierarchies without DisplayInfo and the empty Tuples of the axes. Its
// own namespace is also its default one, so that its type names resolve when the
// schema is read on its own. The open content after the repeated properties of
// HierarchyInfo and CellInfo takes elements of other namespaces only: a property
// element could otherwise start either, and strict validators refuse such a model.
const char MDDatasetSchema[] = R"xsd(<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns="urn:schemas-microsoft-com:xml-analysis:mddataset" targetNamespace="urn:schemas-microsoft-com:xml-analysis:mddataset" elementFormDefault="qualified" xmlns:sql="urn:schemas-microsoft-com:xml-sql">
<xsd:complexType name="MemberType"><xsd:sequence><xsd:element name="UName" type="xsd:string"/><xsd:element name="Caption" type="xsd:string"/><xsd:element name="LName" type="xsd:string"/><xsd:element name="LNum" type="xsd:unsignedInt"/><xsd:element name="DisplayInfo" type="xsd:unsignedInt"/><xsd:sequence maxOccurs="unbounded" minOccurs="0"><xsd:any processContents="lax" maxOccurs="unbounded"/></xsd:sequence></xsd:sequence><xsd:attribute name="Hierarchy" type="xsd:string"/></xsd:complexType>
<xsd:complexType name="PropType"><xsd:attribute name="name" type="xsd:string"/></xsd:complexType>
<xsd:complexType name="TupleType"><xsd:sequence maxOccurs="unbounded"><xsd:element name="Member" type="MemberType"/></xsd:sequence></xsd:complexType>
<xsd:complexType name="MembersType"><xsd:sequence maxOccurs="unbounded"><xsd:element name="Member" type="MemberType"/></xsd:sequence><xsd:attribute name="Hierarchy" type="xsd:string"/></xsd:complexType>
<xsd:complexType name="TuplesType"><xsd:sequence minOccurs="0" maxOccurs="unbounded"><xsd:element name="Tuple" type="TupleType"/></xsd:sequence></xsd:complexType>
<xsd:complexType name="CrossProductType"><xsd:choice minOccurs="0" maxOccurs="unbounded"><xsd:element name="Members" type="MembersType"/><xsd:element name="Tuples" type="TuplesType"/></xsd:choice></xsd:complexType>
<xsd:complexType name="OlapInfo"><xsd:sequence maxOccurs="unbounded"><xsd:element name="CubeInfo"><xsd:complexType><xsd:sequence><xsd:element name="Cube" maxOccurs="unbounded"><xsd:complexType><xsd:sequence><xsd:element name="CubeName" type="xsd:string"/></xsd:sequence></xsd:complexType></xsd:element></xsd:sequence></xsd:complexType></xsd:element><xsd:element name="AxesInfo"><xsd:complexType><xsd:sequence maxOccurs="unbounded"><xsd:element name="AxisInfo"><xsd:complexType><xsd:sequence minOccurs="0" maxOccurs="unbounded"><xsd:element name="HierarchyInfo"><xsd:complexType><xsd:sequence><xsd:sequence maxOccurs="unbounded"><xsd:element name="UName" type="PropType"/><xsd:element name="Caption" type="PropType"/><xsd:element name="LName" type="PropType"/><xsd:element name="LNum" type="PropType"/><xsd:element name="DisplayInfo" type="PropType" minOccurs="0"/></xsd:sequence><xsd:sequence maxOccurs="unbounded" minOccurs="0"><xsd:any namespace="##other" processContents="lax" maxOccurs="unbounded"/></xsd:sequence></xsd:sequence><xsd:attribute name="name" type="xsd:string"/></xsd:complexType></xsd:element></xsd:sequence><xsd:attribute name="name" type="xsd:string"/></xsd:complexType></xsd:element></xsd:sequence></xsd:complexType></xsd:element><xsd:element name="CellInfo"><xsd:complexType><xsd:sequence><xsd:sequence maxOccurs="unbounded"><xsd:choice><xsd:element name="Value" type="PropType"/><xsd:element name="FmtValue" type="PropType"/><xsd:element name="BackColor" type="PropType"/><xsd:element name="ForeColor" type="PropType"/><xsd:element name="FontName" type="PropType"/><xsd:element name="FontSize" type="PropType"/><xsd:element name="FontFlags" type="PropType"/><xsd:element name="FormatString" type="PropType"/><xsd:element name="NonEmptyBehavior" type="PropType"/><xsd:element name="SolveOrder" type="PropType"/><xsd:element name="Updateable" type="PropType"/><xsd:element name="Visible" type="PropType"/><xsd:element name="Expression" type="PropType"/></xsd:choice></xsd:sequence><xsd:sequence maxOccurs="unbounded" minOccurs="0"><xsd:any namespace="##other" processContents="lax" maxOccurs="unbounded"/></xsd:sequence></xsd:sequence></xsd:complexType></xsd:element></xsd:sequence></xsd:complexType>
<xsd:complexType name="Axes"><xsd:sequence maxOccurs="unbounded"><xsd:element name="Axis"><xsd:complexType><xsd:choice minOccurs="0" maxOccurs="unbounded"><xsd:element name="CrossProduct" type="CrossProductType"/><xsd:element name="Tuples" type="TuplesType"/><xsd:element name="Members" type="MembersType"/></xsd:choice><xsd:attribute name="name" type="xsd:string"/></xsd:complexType></xsd:element></xsd:sequence></xsd:complexType>
<xsd:complexType name="CellData"><xsd:sequence><xsd:element name="Cell" minOccurs="0" maxOccurs="unbounded"><xsd:complexType><xsd:sequence maxOccurs="unbounded"><xsd:choice><xsd:element name="Value"/><xsd:element name="FmtValue" type="xsd:string"/><xsd:element name="BackColor" type="xsd:unsignedInt"/><xsd:element name="ForeColor" type="xsd:unsignedInt"/><xsd:element name="FontName" type="xsd:string"/><xsd:element name="FontSize" type="xsd:unsignedShort"/><xsd:element name="FontFlags" type="xsd:unsignedInt"/><xsd:element name="FormatString" type="xsd:string"/><xsd:element name="NonEmptyBehavior" type="xsd:unsignedShort"/><xsd:element name="SolveOrder" type="xsd:unsignedInt"/><xsd:element name="Updateable" type="xsd:unsignedInt"/><xsd:element name="Visible" type="xsd:unsignedInt"/><xsd:element name="Expression" type="xsd:string"/></xsd:choice></xsd:sequence><xsd:attribute name="CellOrdinal" type="xsd:unsignedInt"/></xsd:complexType></xsd:element></xsd:sequence></xsd:complexType>
<xsd:element name="root"><xsd:complexType><xsd:sequence><xsd:any namespace="http://www.w3.org/2001/XMLSchema" processContents="skip" minOccurs="0"/><xsd:sequence maxOccurs="unbounded"><xsd:element name="OlapInfo" type="OlapInfo"/><xsd:element name="Axes" type="Axes"/><xsd:element name="CellData" type="CellData"/></xsd:sequence></xsd:sequence></xsd:complexType></xsd:element>
</xsd:schema>)xsd";

// Adds an AElement child to AParent with its name attribute set to AName and returns that child,
// so callers can chain further children onto it. AxisInfo, Axis, HierarchyInfo and the property
// elements of HierarchyInfo and CellInfo all get their name this way.
TtvxXMLItem *AddNamed(TtvxXMLItem *AParent, const QString &AElement, const QString &AName)
{
    TtvxXMLItem *item = AParent->Add(AElement);
    item->SetProp(QStringLiteral("name"), AName);
    return item;
}

} // namespace

// Builds the whole response into AXML's root item, which is renamed to the SOAP envelope; the
// dataset sits at Envelope/Body/ExecuteResponse/return/root. Root's children are added in the
// order the schema's root sequence demands: the schema, then OlapInfo, Axes and CellData.
// Reordering these calls would leave the dataset invalid against the schema it carries.
void TtvxXMLExport::ExportXMLA(TtvxXMLDocument &AXML)
{
    TtvxXMLItem *envelope = AXML.Root();
    envelope->SetName(QStringLiteral("SOAP-ENV:Envelope"));
    envelope->SetProp(QStringLiteral("xmlns:SOAP-ENV"), QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    envelope->SetProp(QStringLiteral("SOAP-ENV:encodingStyle"), QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/"));
    TtvxXMLItem *response = envelope->Add(QStringLiteral("SOAP-ENV:Body"))->Add(QStringLiteral("ExecuteResponse"));
    // The XML for Analysis namespace is the default from ExecuteResponse down, so return takes it.
    // root then switches to the dataset namespace, which qualifies OlapInfo, Axes, CellData and
    // everything under them, as the schema's elementFormDefault requires.
    response->SetProp(QStringLiteral("xmlns"), QStringLiteral("urn:schemas-microsoft-com:xml-analysis"));
    TtvxXMLItem *root = response->Add(QStringLiteral("return"))->Add(QStringLiteral("root"));
    root->SetProp(QStringLiteral("xmlns"), QStringLiteral("urn:schemas-microsoft-com:xml-analysis:mddataset"));

    // The dataset's schema is parsed back into items rather than written as text, so it becomes an
    // element: root's first child, which root's xsd:any in the XML Schema namespace accepts.
    // root->Add() with no name creates the item the reader fills.
    TStringStream schemaText(QString::fromUtf8(MDDatasetSchema));
    TtvxXMLReader reader(schemaText);
    reader.ReadRootItem(root->Add(), true);

    AddOlapInfo(root);
    TtvxXMLItem *axes = root->Add(QStringLiteral("Axes"));
    // Each axis gets an Axis element holding an empty Tuples, which the schema allows. Its name
    // matches an AxisInfo name in OlapInfo: Axis0 for the slice's X axis and Axis1 for its Y axis.
    for (const char *name : {"Axis0", "Axis1"})
        AddNamed(axes, QStringLiteral("Axis"), QLatin1String(name))->Add(QStringLiteral("Tuples"));
    AddCellData(root);
}

// Writes OlapInfo: CubeInfo with the cube's caption, then one AxisInfo per slice axis holding one
// HierarchyInfo per axis field, then CellInfo naming the cell properties.
void TtvxXMLExport::AddOlapInfo(TtvxXMLItem *ARoot)
{
    TtvxXMLItem *info = ARoot->Add(QStringLiteral("OlapInfo"));
    // Without a cube, CubeName is written empty. The element must still be present, because the
    // schema requires CubeName.
    info->Add(QStringLiteral("CubeInfo"))->Add(QStringLiteral("Cube"))->Add(QStringLiteral("CubeName"))
        ->SetValue(XMLCleanText(Cube() ? Cube()->Caption() : QString()));
    TtvxXMLItem *axesInfo = info->Add(QStringLiteral("AxesInfo"));
    // Pairs the X and Y containers with the same names, in the same order, that ExportXMLA gives
    // its Axis elements, so each AxisInfo matches its Axis by name.
    const std::pair<const char *, const TtvxAxisContainer *> axes[] = {{"Axis0", Slice()->XAxisContainer()},
                                                                     {"Axis1", Slice()->YAxisContainer()}};
    for (const auto &[axisName, axis] : axes) {
        TtvxXMLItem *axisInfo = AddNamed(axesInfo, QStringLiteral("AxisInfo"), QLatin1String(axisName));
        const TtvxAxisFields *fields = axis->Fields();
        for (int i = 0; i < fields->Count(); ++i) {
            const TtvxAxisField *f = fields->Items(i);
            // The hierarchy is named after the slice field's field name when the axis field has a
            // slice field, and after the axis field's caption otherwise. For a field named Region
            // with caption Area, UName refers to [Region].[MEMBER_UNIQUE_NAME] while Caption
            // refers to [Area].[MEMBER_CAPTION].
            const QString n = XMLCleanText(f->SliceField() ? f->SliceField()->FieldName() : f->Caption());
            const QString caption = XMLCleanText(f->Caption());
            TtvxXMLItem *h = AddNamed(axisInfo, QStringLiteral("HierarchyInfo"), n);
            AddNamed(h, QStringLiteral("UName"), QStringLiteral("[%1].[MEMBER_UNIQUE_NAME]").arg(n));
            AddNamed(h, QStringLiteral("Caption"), QStringLiteral("[%1].[MEMBER_CAPTION]").arg(caption));
            AddNamed(h, QStringLiteral("LName"), QStringLiteral("[%1].[LEVEL_UNIQUE_NAME]").arg(n));
            // DisplayInfo is not written; the schema marks it minOccurs="0" in HierarchyInfo.
            AddNamed(h, QStringLiteral("LNum"), QStringLiteral("[%1].[LEVEL_NUMBER]").arg(n));
        }
    }
    // CellInfo declares five properties, but each Cell written below carries only Value and
    // FmtValue; the schema's per-cell choice allows any subset.
    TtvxXMLItem *cellInfo = info->Add(QStringLiteral("CellInfo"));
    AddNamed(cellInfo, QStringLiteral("Value"), QStringLiteral("VALUE"));
    AddNamed(cellInfo, QStringLiteral("FmtValue"), QStringLiteral("FORMATTED_VALUE"));
    AddNamed(cellInfo, QStringLiteral("FormatString"), QStringLiteral("FORMAT_STRING"));
    AddNamed(cellInfo, QStringLiteral("BackColor"), QStringLiteral("BACK_COLOR"));
    AddNamed(cellInfo, QStringLiteral("ForeColor"), QStringLiteral("FORE_COLOR"));
}

// Writes one Cell for each measure cell of the slice that has a value. Progress is reported
// through DoProgress with the row index after each row.
void TtvxXMLExport::AddCellData(TtvxXMLItem *ARoot)
{
    TtvxXMLItem *data = ARoot->Add(QStringLiteral("CellData"));
    // The xsi prefix is declared here because every Value element below carries an xsi:type
    // attribute.
    data->SetProp(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    // The value types are written as xsi:type="xsd:...": the prefix must be known here.
    data->SetProp(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    TtvxSlice *slice = Slice();
    // The column count is read once; it is the row stride of every cell ordinal.
    const int cols = slice->ColCount();
    TtvxMeasureCell cell;
    // Cell ordinals run along Axis0 (the columns) first, as XML for Analysis numbers them.
    for (int r = 0; r < slice->RowCount(); ++r) {
        for (int c = 0; c < cols; ++c) {
            // GetMeasureCell fills the one cell object reused on every pass, so its fields hold
            // only the latest cell.
            slice->GetMeasureCell(c, r, cell);
            // Null or empty values write no Cell, so ordinals can have gaps. A reader places each
            // cell by its CellOrdinal attribute, not by its position among the Cell elements.
            if (cell.Value.IsNullOrEmpty())
                continue;
            TtvxXMLItem *item = data->Add(QStringLiteral("Cell"));
            // The product is taken in 64 bits so a large slice cannot overflow int. With 3
            // columns, row 2 and column 1 give ordinal 2 * 3 + 1 = 7.
            item->SetProp(QStringLiteral("CellOrdinal"), QString::number(qint64(r) * cols + c));
            TtvxXMLItem *value = item->Add(QStringLiteral("Value"));
            // The XML Schema type name of the variant's type, prefixed with the xsd prefix
            // declared on CellData.
            value->SetProp(QStringLiteral("xsi:type"), QStringLiteral("xsd:") + SchemaTypeName(cell.Value.VarType()));
            value->SetValue(XMLValue(cell.Value));
            // The cell's text, cleaned for XML, goes into FmtValue, which the schema types as a
            // string.
            item->Add(QStringLiteral("FmtValue"))->SetValue(XMLCleanText(cell.StrValue));
        }
        DoProgress(r);
    }
}

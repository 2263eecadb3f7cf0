#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

// The exchange file of a custom cube definition: the root Cubos holds one
// Cubo, which holds the header ENCABEZADO and the lookup-list slots DETALLE1
// to DETALLE25. Every value is an attribute. Reading an element or an
// attribute that the document lacks gives an empty text; writing one adds it.

// An element found by its path below the document's root.
class TXMLNodeType {
public:
    TXMLNodeType(QDomDocument *doc, QStringList path) : doc_(doc), path_(std::move(path)) {}

protected:
    QString Attribute(const QString &name) const;
    void SetAttribute(const QString &name, const QString &value);

    QDomDocument *doc_; // not owned
    QStringList path_;  // tags below the root

private:
    QDomElement Find() const; // null when missing
    QDomElement Make();
};

class TXMLENCABEZADOType : public TXMLNodeType {
public:
    using TXMLNodeType::TXMLNodeType;
    QString Get_ENC_CLAVE() const { return Attribute(QStringLiteral("ENC_CLAVE")); }
    QString Get_ENC_NOMBRE() const { return Attribute(QStringLiteral("ENC_NOMBRE")); }
    QString Get_ENC_TIPO_CUBO() const { return Attribute(QStringLiteral("ENC_TIPO_CUBO")); }
    QString Get_ENC_CONSULTA() const { return Attribute(QStringLiteral("ENC_CONSULTA")); }
    void Set_ENC_CLAVE(const QString &v) { SetAttribute(QStringLiteral("ENC_CLAVE"), v); }
    void Set_ENC_NOMBRE(const QString &v) { SetAttribute(QStringLiteral("ENC_NOMBRE"), v); }
    void Set_ENC_TIPO_CUBO(const QString &v) { SetAttribute(QStringLiteral("ENC_TIPO_CUBO"), v); }
    void Set_ENC_CONSULTA(const QString &v) { SetAttribute(QStringLiteral("ENC_CONSULTA"), v); }
};

// One lookup-list slot; the 25 slots differ only in their element names.
class TXMLDETALLEType : public TXMLNodeType {
public:
    using TXMLNodeType::TXMLNodeType;
    QString Get_DET_PARAMETRO() const { return Attribute(QStringLiteral("DET_PARAMETRO")); }
    QString Get_DET_CAMPO() const { return Attribute(QStringLiteral("DET_CAMPO")); }
    QString Get_DET_CONSULTA() const { return Attribute(QStringLiteral("DET_CONSULTA")); }
    void Set_DET_PARAMETRO(const QString &v) { SetAttribute(QStringLiteral("DET_PARAMETRO"), v); }
    void Set_DET_CAMPO(const QString &v) { SetAttribute(QStringLiteral("DET_CAMPO"), v); }
    void Set_DET_CONSULTA(const QString &v) { SetAttribute(QStringLiteral("DET_CONSULTA"), v); }
};

class TXMLCuboType : public TXMLNodeType {
public:
    static constexpr int kDetalles = 25;
    using TXMLNodeType::TXMLNodeType;
    TXMLENCABEZADOType ENCABEZADO() const { return {doc_, path_ + QStringList{QStringLiteral("ENCABEZADO")}}; }
    // Slot 1 to 25.
    TXMLDETALLEType DETALLE(int slot) const
    {
        return {doc_, path_ + QStringList{QStringLiteral("DETALLE%1").arg(slot)}};
    }
};

class TXMLCubosType : public TXMLNodeType {
public:
    using TXMLNodeType::TXMLNodeType;
    QString Get_Version() const { return Attribute(QStringLiteral("Version")); }
    void Set_Version(const QString &v) { SetAttribute(QStringLiteral("Version"), v); }
    TXMLCuboType Cubo() const { return {doc_, path_ + QStringList{QStringLiteral("Cubo")}}; }
};

// The document. It is read without a document type definition: a file
// that carries one is refused, so nothing outside the file is ever fetched
// and no entity grows the text.
class TNuevoCuboXML {
public:
    // The deepest nesting of elements a file may have; a cube needs three.
    static constexpr int kMaxDepth = 32;

    // Raises Exception with what is wrong (unreadable, malformed, a DTD,
    // elements nested deeper than kMaxDepth).
    void LoadFromFile(const QString &fileName);
    // Through a temporary file and a rename: a failed save leaves the old file.
    void SaveToFile(const QString &fileName) const;
    // The document in the encoding its declaration names: UTF-8,
    // windows-1252 or ISO-8859-1 (a character the encoding lacks as a
    // character reference); under any other declaration it is written in
    // UTF-8 and declared so.
    QByteArray EncodedText() const;
    // The root bound as Cubos; raises Exception when the root is another element.
    TXMLCubosType GetCubos();

private:
    QDomDocument doc_;
};

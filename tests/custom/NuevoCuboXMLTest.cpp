// The exchange file of a custom cube definition, as a document.
#include "custom/NuevoCuboXML.h"

#include "platform/rtl/Exception.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A query with everything an attribute value must carry unchanged.
const QString kAwkwardSql = QStringLiteral("SELECT 'ñ' AS \"Año\", A.X\r\n\tFROM T A -- <comment> & 'quotes'\r\n"
                                           "WHERE A.Y < 3 & A.Z > 'x\"y'\nAND A.W = :F_DESDE\r");

class NuevoCuboXML : public ::testing::Test {
protected:
    QString write(const QByteArray &bytes)
    {
        const QString name = dir.filePath(QStringLiteral("cubo%1.xml").arg(++files));
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return name;
    }
    QByteArray read(const QString &name)
    {
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir dir;
    int files = 0;
};

TEST_F(NuevoCuboXML, AttributesKeepLineBreaksTabsAndMarkupCharacters)
{
    TNuevoCuboXML xml;
    xml.LoadFromFile(write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cubos Version=\"1\"/>\n"));
    TXMLCuboType cubo = xml.GetCubos().Cubo();
    cubo.ENCABEZADO().Set_ENC_CONSULTA(kAwkwardSql);
    cubo.DETALLE(2).Set_DET_CONSULTA(QStringLiteral("SELECT\tNOMBRE\r\nFROM CLIENTES"));
    const QString saved = dir.filePath(QStringLiteral("salida.xml"));
    xml.SaveToFile(saved);

    // Line breaks and tabs are character references, so no reader folds them into blanks.
    const QByteArray bytes = read(saved);
    EXPECT_TRUE(bytes.contains("&#xd;&#xa;")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("&#x9;")) << bytes.constData();

    TNuevoCuboXML back;
    back.LoadFromFile(saved);
    const TXMLCuboType read = back.GetCubos().Cubo();
    EXPECT_EQ(read.ENCABEZADO().Get_ENC_CONSULTA().toUtf8(), kAwkwardSql.toUtf8());
    EXPECT_EQ(read.DETALLE(2).Get_DET_CONSULTA(), QStringLiteral("SELECT\tNOMBRE\r\nFROM CLIENTES"));
    EXPECT_EQ(back.GetCubos().Get_Version(), QStringLiteral("1"));
}

TEST_F(NuevoCuboXML, MissingElementsAndAttributesReadAsEmpty)
{
    TNuevoCuboXML xml;
    xml.LoadFromFile(write("<Cubos><Cubo><DETALLE5 DET_PARAMETRO=\"D_X\"/></Cubo></Cubos>"));
    const TXMLCuboType cubo = xml.GetCubos().Cubo();
    EXPECT_EQ(cubo.ENCABEZADO().Get_ENC_CLAVE(), QString());
    EXPECT_EQ(cubo.DETALLE(5).Get_DET_PARAMETRO(), QStringLiteral("D_X"));
    EXPECT_EQ(cubo.DETALLE(5).Get_DET_CAMPO(), QString());
}

TEST_F(NuevoCuboXML, BadFilesAreRefusedWithAClearMessage)
{
    const std::pair<QByteArray, const char *> cases[] = {
        {"<Cubos><Cubo></Cubos>", "no es un XML válido"},
        {"", "no es un XML válido"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE Cubos [<!ENTITY x \"y\">]>\n<Cubos/>", "DTD"},
    };
    for (const auto &[bytes, expected] : cases) {
        TNuevoCuboXML xml;
        try {
            xml.LoadFromFile(write(bytes));
            ADD_FAILURE() << "accepted: " << bytes.constData();
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message.contains(QString::fromUtf8(expected))) << e.Message.toStdString();
        }
    }
}

TEST_F(NuevoCuboXML, ARootOtherThanCubosCannotBeBound)
{
    TNuevoCuboXML xml;
    xml.LoadFromFile(write("<Otro/>"));
    try {
        xml.GetCubos();
        ADD_FAILURE() << "bound";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("\"Cubos\""))) << e.Message.toStdString();
    }
}

// A file nested deeper than any cube needs is refused before the document
// reader sees it, however deep it goes.
TEST_F(NuevoCuboXML, DeepNestingIsRefusedFirst)
{
    const auto nested = [](int levels) {
        QByteArray bytes = "<Cubos><Cubo>";
        for (int i = 2; i < levels; ++i)
            bytes += "<a>";
        for (int i = 2; i < levels; ++i)
            bytes += "</a>";
        return bytes + "</Cubo></Cubos>";
    };
    TNuevoCuboXML xml;
    xml.LoadFromFile(write(nested(TNuevoCuboXML::kMaxDepth)));
    for (int levels : {TNuevoCuboXML::kMaxDepth + 1, 1000000}) {
        try {
            xml.LoadFromFile(write(nested(levels)));
            ADD_FAILURE() << "accepted " << levels << " levels";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message.contains(QStringLiteral("sus elementos se anidan en más de 32 niveles")))
                << e.Message.toStdString();
        }
    }
}

} // namespace

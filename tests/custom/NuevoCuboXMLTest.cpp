// The exchange file of a custom cube definition, as a document.
#include "custom/NuevoCuboXML.h"

#include "platform/rtl/Exception.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A query with everything an attribute value must carry unchanged.
const QString kAwkwardSql = QStringLiteral("SELECT 'ñ' AS \"Año\", A.X\r\n\tFROM T A -- <comment> & 'quotes'\r\n"
                                           "WHERE A.Y < 3 & A.Z > 'x\"y'\nAND A.W = :F_DESDE\r");

// Each test gets its own temporary directory, and write() gives every call a new file name in it,
// so a loop that writes several documents never overwrites one that an earlier step still reads.
class NuevoCuboXML : public ::testing::Test {
protected:
    QString write(const QByteArray &bytes)
    {
        // The pre-increment numbers the files cubo1.xml, cubo2.xml and so on, counted across the
        // whole test.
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

    // QTemporaryDir deletes the directory and everything written into it when the fixture is
    // destroyed.
    QTemporaryDir dir;
    int files = 0;
};

TEST_F(NuevoCuboXML, AttributesKeepLineBreaksTabsAndMarkupCharacters)
{
    TNuevoCuboXML xml;
    // The template holds only the root, so the cube's header and detail are created by the setters
    // below.
    xml.LoadFromFile(write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cubos Version=\"1\"/>\n"));
    TXMLCuboType cubo = xml.GetCubos().Cubo();
    cubo.ENCABEZADO().Set_ENC_CONSULTA(kAwkwardSql);
    // A detail is addressed by its number; the next test reads DETALLE(5) from an element named
    // DETALLE5.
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
    // Comparing as UTF-8 bytes requires every character of the awkward query to survive the save
    // and the reload exactly.
    EXPECT_EQ(read.ENCABEZADO().Get_ENC_CONSULTA().toUtf8(), kAwkwardSql.toUtf8());
    EXPECT_EQ(read.DETALLE(2).Get_DET_CONSULTA(), QStringLiteral("SELECT\tNOMBRE\r\nFROM CLIENTES"));
    EXPECT_EQ(back.GetCubos().Get_Version(), QStringLiteral("1"));
}

TEST_F(NuevoCuboXML, MissingElementsAndAttributesReadAsEmpty)
{
    TNuevoCuboXML xml;
    // This file has no ENCABEZADO element, and its DETALLE5 has no DET_CAMPO attribute.
    xml.LoadFromFile(write("<Cubos><Cubo><DETALLE5 DET_PARAMETRO=\"D_X\"/></Cubo></Cubos>"));
    const TXMLCuboType cubo = xml.GetCubos().Cubo();
    EXPECT_EQ(cubo.ENCABEZADO().Get_ENC_CLAVE(), QString());
    EXPECT_EQ(cubo.DETALLE(5).Get_DET_PARAMETRO(), QStringLiteral("D_X"));
    EXPECT_EQ(cubo.DETALLE(5).Get_DET_CAMPO(), QString());
}

TEST_F(NuevoCuboXML, BadFilesAreRefusedWithAClearMessage)
{
    // Each case pairs the file's bytes with a fragment the error message must contain: an unclosed
    // element, an empty file, and a document with an internal DTD.
    const std::pair<QByteArray, const char *> cases[] = {
        {"<Cubos><Cubo></Cubos>", "no es un XML válido"},
        {"", "no es un XML válido"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE Cubos [<!ENTITY x \"y\">]>\n<Cubos/>", "DTD"},
    };
    for (const auto &[bytes, expected] : cases) {
        TNuevoCuboXML xml;
        try {
            xml.LoadFromFile(write(bytes));
            // This line runs only when LoadFromFile returns without throwing.
            ADD_FAILURE() << "accepted: " << bytes.constData();
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message.contains(QString::fromUtf8(expected))) << e.Message.toStdString();
        }
    }
}

TEST_F(NuevoCuboXML, ARootOtherThanCubosCannotBeBound)
{
    TNuevoCuboXML xml;
    // Loading does not check the root's name; the refusal comes only when GetCubos binds it.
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
    // nested(n) yields n levels in all, since Cubos and Cubo count as two. For example, nested(4)
    // gives <Cubos><Cubo><a><a></a></a></Cubo></Cubos>.
    const auto nested = [](int levels) {
        QByteArray bytes = "<Cubos><Cubo>";
        for (int i = 2; i < levels; ++i)
            bytes += "<a>";
        for (int i = 2; i < levels; ++i)
            bytes += "</a>";
        return bytes + "</Cubo></Cubos>";
    };
    TNuevoCuboXML xml;
    // Exactly kMaxDepth levels loads. The loop's message expects that limit to be 32.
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

// A template's declared encoding is the one written (a character it lacks
// as a reference); one the writer does not know is declared anew as UTF-8.
TEST_F(NuevoCuboXML, TheFileIsWrittenInTheEncodingItDeclares)
{
    const QString name = QStringLiteral("Año día €");
    const QString query = QStringLiteral("SELECT 'łódź ☃ 😀' FROM T");
    // Each case gives the template's declared encoding, the encoding the written declaration must
    // name, and the bytes the name's attribute must hold in the file.
    const struct {
        const char *declared, *written;
        QByteArray nameBytes;
    } cases[] = {
        {"windows-1252", "windows-1252", "A\xf1o d\xed" "a \x80"},
        {"ISO-8859-1", "ISO-8859-1", "A\xf1o d\xed" "a &#x20ac;"},
        {"UTF-8", "UTF-8", name.toUtf8()},
        {"UTF-7", "UTF-8", name.toUtf8()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.declared);
        TNuevoCuboXML xml;
        xml.LoadFromFile(write(QByteArray("<?xml version=\"1.0\" encoding=\"") + c.declared +
                               "\"?>\n<Cubos Version=\"1\"/>\n"));
        TXMLENCABEZADOType header = xml.GetCubos().Cubo().ENCABEZADO();
        header.Set_ENC_NOMBRE(name);
        header.Set_ENC_CONSULTA(query);
        const QString saved = dir.filePath(QStringLiteral("salida.xml"));
        xml.SaveToFile(saved);

        const QByteArray bytes = read(saved);
        // The declaration is taken as the first line, with single quotes turned into double, so
        // either quoting style the writer chooses compares equal.
        const QByteArray declaration = bytes.left(bytes.indexOf('\n')).replace('\'', '"');
        EXPECT_EQ(declaration, QByteArray("<?xml version=\"1.0\" encoding=\"") + c.written + "\"?>");
        EXPECT_TRUE(bytes.contains("ENC_NOMBRE=\"" + c.nameBytes + "\"")) << bytes.constData();
        TNuevoCuboXML back;
        back.LoadFromFile(saved);
        // The reload must give back the name and the query unchanged, whatever encoding they were
        // written in.
        EXPECT_EQ(back.GetCubos().Cubo().ENCABEZADO().Get_ENC_NOMBRE(), name);
        EXPECT_EQ(back.GetCubos().Cubo().ENCABEZADO().Get_ENC_CONSULTA(), query);
        // An outside reader agrees.
        QProcess lint;
        // xmllint must be on the path. With --encode UTF-8 it re-emits the document in UTF-8, so
        // its output decodes with fromUtf8 whatever encoding the file declares.
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"), saved});
        // If xmllint cannot start or takes longer than 30 seconds, the assertion ends the test.
        ASSERT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
        const QString linted = QString::fromUtf8(lint.readAllStandardOutput());
        // Finding the name verbatim in xmllint's output means an independent parser decoded the
        // declared encoding and its character references the same way.
        EXPECT_TRUE(linted.contains(QStringLiteral("ENC_NOMBRE=\"") + name + QLatin1Char('"'))) << linted.toStdString();
        EXPECT_TRUE(linted.contains(query)) << linted.toStdString();
    }
}

} // namespace

// libFuzzer target: any bytes given as a custom-cube exchange file load or fail
// with an Exception, never crash, overrun or allocate without bound. A file that
// loads is read as the import reads it (the header and the 25 lookup slots) and
// saved again, as the export writes it.
#include "custom/NuevoCuboXML.h"

#include "platform/rtl/Exception.h"

#include "tools/common/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzWriteFile(QStringLiteral("cubo.xml"), data, size);
    if (path.isEmpty())
        return 0;
    try {
        TNuevoCuboXML xml;
        xml.LoadFromFile(path);
        TXMLCubosType cubos = xml.GetCubos();
        (void)cubos.Get_Version();
        const TXMLCuboType cubo = cubos.Cubo();
        const TXMLENCABEZADOType header = cubo.ENCABEZADO();
        (void)header.Get_ENC_CLAVE();
        (void)header.Get_ENC_NOMBRE();
        (void)header.Get_ENC_TIPO_CUBO();
        (void)header.Get_ENC_CONSULTA();
        for (int slot = 1; slot <= TXMLCuboType::kDetalles; ++slot) {
            TXMLDETALLEType detail = cubo.DETALLE(slot);
            (void)detail.Get_DET_PARAMETRO();
            (void)detail.Get_DET_CAMPO();
            detail.Set_DET_CONSULTA(detail.Get_DET_CONSULTA());
        }
        xml.SaveToFile(FuzzFolder().filePath(QStringLiteral("exportado.xml")));
    } catch (const Exception &) {
    }
    return 0;
}

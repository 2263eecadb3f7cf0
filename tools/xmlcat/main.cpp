// xmlcat IN OUT: reads an engine XML file and writes it again, indented.
// Writing its own output again gives the same bytes.

#include "engine/tvxXml.h"
#include "tools/common/ToolMain.h"

#include "platform/rtl/Stream.h"

#include <QString>

#include <cstdio>

namespace {

const char kUsage[] =
    "usage: xmlcat IN OUT\n"
    "Reads an engine XML file and writes it again, indented; its own output gives the same bytes.\n";

} // namespace

int main(int argc, char **argv)
{
    if (AnswerHelp(argc, argv, QLatin1String(kUsage)))
        return 0;
    if (argc != 3)
        return RefuseUsage(QLatin1String(kUsage));
    return RunTool("xmlcat", [&] {
        TtvxXMLDocument doc;
        {
            TFileStream in(QString::fromLocal8Bit(argv[1]), fmOpenRead);
            doc.LoadFromStream(in);
        }
        doc.SetAutoIndent(true);
        TFileStream out(QString::fromLocal8Bit(argv[2]), fmCreate);
        doc.SaveToStream(out);
        return 0;
    });
}

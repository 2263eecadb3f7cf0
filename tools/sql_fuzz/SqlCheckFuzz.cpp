// libFuzzer target: any text read by the one reader of SQL text. For every
// text, and for each server, the text its driver sends (":NAME" rewritten)
// reads as the written one with a marker for each parameter; a text the
// custom cubes' check accepts is accepted once rewritten. A text that breaks
// either aborts the run.
#include "custom/CustomSql.h"

#include "platform/firebird/FbSqlParams.h"
#include "platform/sqlserver/MsSqlParams.h"

#include "tools/common/SqlTokenTexts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char *what, const QString &sql)
{
    std::fprintf(stderr, "%s:\n%s\n", what, sql.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString firebird = FbParseParams(sql).Text;
    const QString sqlServer = MsParseParams(sql).Text;
    if (SqlTokenTexts(firebird, TSqlDialect::Firebird) != SqlTokenTextsWithMarkers(sql, TSqlDialect::Firebird))
        Fail("Firebird reads the rewritten text otherwise", sql);
    if (SqlTokenTexts(sqlServer, TSqlDialect::SqlServer) != SqlTokenTextsWithMarkers(sql, TSqlDialect::SqlServer))
        Fail("SQL Server reads the rewritten text otherwise", sql);
    if (ConsultaPermitida(sql) && !(ConsultaPermitida(firebird) && ConsultaPermitida(sqlServer)))
        Fail("the check accepts a text it refuses once rewritten", sql);
    return 0;
}

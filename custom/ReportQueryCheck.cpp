/*
 * Installs ConsultaRechazada as the select check for the report components' queries.
 */
#include "custom/ReportQueryCheck.h"

#include "custom/CustomSql.h"

#include "app/rpxFIBComponents.h"

void InstallReportQueryCheck()
{
    TrpxFIBComponents::SetSelectCheck([](const QString &sql) { return ConsultaRechazada(sql); });
}

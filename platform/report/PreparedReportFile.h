#pragma once
// A prepared report in a file of its own, so that the preview can keep and show it
// again without its data: UTF-8 XML (extension ".qrp").
//
//   <preparedreport version="1" Title="..">
//     <page PaperWidth="210" PaperHeight="297" LeftMargin="10" TopMargin="10" ContentWidth="718">
//       <object class="TrpxMemoView" Left=".." Top=".." .../>
//     </page>
//   </preparedreport>
//
// A file is outside input: it is bounded like a report file, and anything malformed
// raises ERpxError and leaves the report's pages as they were.

#include <QString>

class TrpxReport;

// Writes the report's prepared pages (through a temporary file); raises ERpxError.
void rpxSavePreparedReport(const TrpxReport &AReport, const QString &AFileName);
// Replaces the report's prepared pages and title with the file's.
void rpxLoadPreparedReport(TrpxReport &AReport, const QString &AFileName);

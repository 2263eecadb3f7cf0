#pragma once
// The options dialogs of the three exporters; each returns the modal result and,
// on OK, leaves the choices in the options it was given.

#include "export/tvxBIFFExport.h"
#include "export/tvxHTMLExport.h"
#include "export/tvxXMLExport.h"

int ShowBIFFExportDialog(TtvxBIFFExport *AFilter, TtvxBIFFExportOptions &AOptions);
int ShowHTMLExportDialog(TtvxHTMLExport *AFilter, TtvxHTMLExportOptions &AOptions);
int ShowXMLExportDialog(TtvxXMLExport *AFilter, TtvxXMLExportOptions &AOptions);

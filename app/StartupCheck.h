#pragma once

class TAppState;

// Tells the user about each file the program reads at start that it cannot
// use: the ERP's list of connections (the registry file) and the program's
// settings (Quelva_Params.xml). Each message names the file and the fault,
// and goes to the error stream as well; the program goes on without the
// file's entries and leaves the file as it is.
void ReportStartupFaults(TAppState &state);

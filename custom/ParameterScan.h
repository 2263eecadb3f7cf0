#pragma once

#include <QString>

#include <vector>

// One parameter a custom cube's query declares: ":" then a type letter, "_"
// and the name, as in :F_DESDE.
struct TScannedParam {
    QChar Type;   // F date, C text, N number, S yes/no, D dynamic lookup
    QString Name; // the query's parameter name, letter and separator included: F_DESDE
    QString Label() const { return Name.mid(2); } // DESDE
};

struct TParameterScan {
    std::vector<TScannedParam> Params; // each name once, in the order first found
    int FailedChecks = 0;             // invalid letter, separator or empty name, one count each
};

// Scans a query's text for its parameters. The scan ends at the first "/*";
// a name runs as far as the server reads a word (letters, digits, "_", "$"),
// so a blank, a line end, a parenthesis, an operator, a "," or a ";" ends it;
// quoted texts are not recognised. The dynamic lookup (D) exists only on Firebird.
TParameterScan ScanParameters(const QString &text, bool firebird);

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

// Scans a query's text for its parameters as its server reads the text (the
// one reader of platform/sql): a colon starts a parameter wherever the server
// reads code, before and after comments alike, and never inside a comment, a
// literal or a quoted name (a time such as '10:30' is no parameter). A name
// runs as far as the server reads a word (letters, digits, "_", "$"). Names
// that the driver takes as one (:N_x and :N_X) are one parameter, named as
// first written. The dynamic lookup (D) exists only on Firebird; SQL
// Server's "::" (a static member call) starts none.
TParameterScan ScanParameters(const QString &text, bool firebird);

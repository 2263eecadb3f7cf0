#pragma once

#include <QString>
#include <QStringList>

class QTextStream;
class TScriptErrorLog;
class TtvxSlice;

struct TScriptOptions {
    QString File;       // --script: the slice script, UTF-8
    QString Language;   // --language: its language (empty: the slice's own, PascalScript in a new one)
    QStringList Calcs;  // --calc 'Caption=Procedure', repeatable
};

// --script FILE in --language NAME, and --calc 'Caption=Procedure': a
// calculated measure bound to a handler of that script, a per-record formula
// when the handler has the Final parameter. A new script or language computes
// the cells again with it, and what the old one failed with is forgotten.
// False, with the reason in err, when the file cannot be read or a --calc text
// names no handler of the script.
bool ApplyScriptOptions(TtvxSlice &slice, const TScriptOptions &options, TScriptErrorLog &errors, QTextStream &err);

// A script language as the engine spells it ("C++Script" for "c++script");
// raises Exception for a name that is none of the four.
QString ScriptLanguageByName(const QString &name);

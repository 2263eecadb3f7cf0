#pragma once

#include <QString>
#include <QStringList>

class QTextStream;
class TtvxSlice;

// --script FILE: the slice script read from a file (UTF-8), and --calc
// 'Caption=Procedure' (repeatable): a calculated measure bound to a handler of
// that script, a per-record formula when the handler has the Final parameter.
// Script errors of later computations are written to AErr, one line per failing
// scope and computation. False, with the reason in AErr, when the file cannot
// be read or a --calc text names no handler of the script.
bool ApplyScriptOptions(TtvxSlice &ASlice, const QString &AScriptFile, const QStringList &ACalcs, QTextStream &AErr);

#include "tools/qvpivot/qvpivot_script.h"

#include "slice/tvxSlice.h"
#include "slice/tvxSliceScript.h"

#include "platform/rtl/Exception.h"

#include <QFile>
#include <QTextStream>

bool ApplyScriptOptions(TtvxSlice &ASlice, const QString &AScriptFile, const QStringList &ACalcs, QTextStream &AErr)
{
    TtvxSliceScript *script = ASlice.MeasuresContainer()->SliceScript();
    script->SetOnScriptError([&AErr](TtvxCalcScriptType AKind, const QString &AMessage) {
        static const char *const kinds[] = {"formula", "per-record formula", "measure filter"};
        AErr << "script error (" << kinds[AKind] << "): " << AMessage << Qt::endl;
    });
    if (!AScriptFile.isEmpty()) {
        QFile file(AScriptFile);
        if (!file.open(QIODevice::ReadOnly)) {
            AErr << "cannot read the script " << AScriptFile << ": " << file.errorString() << Qt::endl;
            return false;
        }
        TStringList lines;
        lines.SetText(QString::fromUtf8(file.readAll()));
        script->SetScript(&lines);
    }
    ASlice.BeginUpdate();
    bool ok = true;
    for (const QString &calc : ACalcs) {
        try {
            script->AddCalcMeasureSpec(calc);
        } catch (const Exception &e) {
            AErr << e.Message << Qt::endl;
            ok = false;
        }
    }
    ASlice.EndUpdate();
    return ok;
}

#include "tools/qvpivot/qvpivot_script.h"
#include "tools/common/ScriptErrorLog.h"

#include "slice/tvxSlice.h"
#include "slice/tvxSliceScript.h"

#include "platform/rtl/Exception.h"
#include "platform/script/Script.h"

#include <QFile>
#include <QTextStream>

QString ScriptLanguageByName(const QString &name)
{
    for (const QString &language : TScript::Languages())
        if (language.compare(name, Qt::CaseInsensitive) == 0)
            return language;
    throw Exception(QStringLiteral("unknown script language %1 (%2)").arg(name, TScript::Languages().join(QStringLiteral(", "))));
}

bool ApplyScriptOptions(TtvxSlice &slice, const TScriptOptions &options, TScriptErrorLog &errors, QTextStream &err)
{
    TtvxSliceScript *script = slice.MeasuresContainer()->SliceScript();
    // A layout's script keeps its own language unless another is asked for.
    const bool replaced = !options.File.isEmpty() || !options.Language.isEmpty();
    if (!options.Language.isEmpty())
        script->SetScriptLanguage(options.Language);
    if (!options.File.isEmpty()) {
        QFile file(options.File);
        if (!file.open(QIODevice::ReadOnly)) {
            err << "cannot read the script " << options.File << ": " << file.errorString() << Qt::endl;
            return false;
        }
        TStringList lines;
        lines.SetText(QString::fromUtf8(file.readAll()));
        script->SetScript(&lines);
    }
    slice.BeginUpdate();
    bool ok = true;
    for (const QString &calc : options.Calcs) {
        try {
            script->AddCalcMeasureFromText(calc);
        } catch (const Exception &e) {
            err << e.Message << Qt::endl;
            ok = false;
        }
    }
    if (!replaced) {
        slice.EndUpdate();
        return ok;
    }
    // A new script text is no change of the slice by itself: the cells (a layout's
    // included) were computed with the old one, so they are computed again.
    errors.Restart();
    slice.ApplyChanges({chs_CapMeasures});
    return ok;
}

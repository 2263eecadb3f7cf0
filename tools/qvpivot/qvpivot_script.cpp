#include "tools/qvpivot/qvpivot_script.h"

#include "slice/tvxSlice.h"
#include "slice/tvxSliceScript.h"

#include "platform/rtl/Exception.h"
#include "platform/script/Script.h"

#include <QFile>
#include <QSet>
#include <QTextStream>

#include <memory>

QString ScriptLanguageByName(const QString &AName)
{
    for (const QString &language : TScript::Languages())
        if (language.compare(AName, Qt::CaseInsensitive) == 0)
            return language;
    throw Exception(QStringLiteral("unknown script language %1 (%2)").arg(AName, TScript::Languages().join(QStringLiteral(", "))));
}

bool ApplyScriptOptions(TtvxSlice &ASlice, const TScriptOptions &AOptions, QTextStream &AErr, bool &AScriptFailed)
{
    TtvxSliceScript *script = ASlice.MeasuresContainer()->SliceScript();
    // The slice tells a failure once per failing scope (each level pair of each measure): the
    // same message is printed once.
    auto told = std::make_shared<QSet<QString>>();
    script->SetOnScriptError([&AErr, &AScriptFailed, told](TtvxCalcScriptType AKind, const QString &AMessage) {
        static const char *const kinds[] = {"formula", "per-record formula", "measure filter"};
        AScriptFailed = true;
        const QString line = QStringLiteral("script error (%1): %2").arg(QLatin1String(kinds[AKind]), AMessage);
        if (told->contains(line))
            return;
        told->insert(line);
        AErr << line << Qt::endl;
    });
    script->SetScriptLanguage(AOptions.Language);
    if (!AOptions.File.isEmpty()) {
        QFile file(AOptions.File);
        if (!file.open(QIODevice::ReadOnly)) {
            AErr << "cannot read the script " << AOptions.File << ": " << file.errorString() << Qt::endl;
            return false;
        }
        TStringList lines;
        lines.SetText(QString::fromUtf8(file.readAll()));
        script->SetScript(&lines);
    }
    ASlice.BeginUpdate();
    bool ok = true;
    for (const QString &calc : AOptions.Calcs) {
        try {
            script->AddCalcMeasureFromText(calc);
        } catch (const Exception &e) {
            AErr << e.Message << Qt::endl;
            ok = false;
        }
    }
    ASlice.EndUpdate();
    return ok;
}

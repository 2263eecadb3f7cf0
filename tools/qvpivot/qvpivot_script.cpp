#include "tools/qvpivot/qvpivot_script.h"

#include "slice/tvxSlice.h"
#include "slice/tvxSliceScript.h"

#include "platform/rtl/Exception.h"
#include "platform/script/Script.h"

#include <QFile>
#include <QSet>
#include <QTextStream>

#include <memory>

QString ScriptLanguageByName(const QString &name)
{
    for (const QString &language : TScript::Languages())
        if (language.compare(name, Qt::CaseInsensitive) == 0)
            return language;
    throw Exception(QStringLiteral("unknown script language %1 (%2)").arg(name, TScript::Languages().join(QStringLiteral(", "))));
}

bool ApplyScriptOptions(TtvxSlice &slice, const TScriptOptions &options, QTextStream &err, bool &scriptFailed)
{
    TtvxSliceScript *script = slice.MeasuresContainer()->SliceScript();
    // The slice tells a failure once per failing scope (each level pair of each measure): the
    // same message is printed once.
    auto told = std::make_shared<QSet<QString>>();
    script->SetOnScriptError([&err, &scriptFailed, told](TtvxCalcScriptType kind, const QString &message) {
        static const char *const kKinds[] = {"formula", "per-record formula", "measure filter"};
        scriptFailed = true;
        const QString line = QStringLiteral("script error (%1): %2").arg(QLatin1String(kKinds[kind]), message);
        if (told->contains(line))
            return;
        told->insert(line);
        err << line << Qt::endl;
    });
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
    slice.EndUpdate();
    return ok;
}

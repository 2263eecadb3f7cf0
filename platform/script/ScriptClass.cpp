/*
 * Describes a host class for scripts: each member is owned by the class and indexed by its
 * lower-cased name. Add is the single entry point that stores members. AddMethod gets a method's
 * name, parameter types and result type from its Pascal-style declaration. Member lookup, the
 * default property and class checks walk the ancestor chain, so the nearest class wins.
 */
#include "platform/script/ScriptClass.h"

#include "platform/script/ScriptError.h"

TScriptClass::TScriptClass(const QString &name, const TScriptClass *ancestor)
    : FName(name), FAncestor(ancestor)
{
}

TScriptMember &TScriptClass::Add(std::unique_ptr<TScriptMember> m)
{
    // The reference is taken before the move, because m is empty afterwards. If a name is added
    // twice, the hash keeps the later member, while both stay owned in FMembers.
    TScriptMember &ref = *m;
    FByName.insert(m->Name.toLower(), m.get());
    FMembers.push_back(std::move(m));
    return ref;
}

TScriptClass &TScriptClass::AddProperty(const QString &name, const QString &type,
                                        TScriptGetter get, TScriptSetter set)
{
    return AddIndexedProperty(name, {}, type, std::move(get), std::move(set), false);
}

TScriptClass &TScriptClass::AddIndexedProperty(const QString &name, const QStringList &indexTypes,
                                               const QString &type, TScriptGetter get,
                                               TScriptSetter set, bool isDefault)
{
    Q_ASSERT(indexTypes.size() <= 4);
    Q_ASSERT(!isDefault || !indexTypes.isEmpty());
    auto m = std::make_unique<TScriptMember>();
    m->MemberKind = TScriptMember::Property;
    m->Name = name;
    m->TypeName = type;
    m->IndexTypes = indexTypes;
    m->IsDefault = isDefault;
    // Builds the editor text. For example, indexTypes ["Integer","String"] with type Variant and
    // isDefault gives "property Name[Index1: Integer; Index2: String]: Variant; default".
    QString decl = QStringLiteral("property ") + name;
    if (!indexTypes.isEmpty()) {
        QStringList parts;
        for (int i = 0; i < indexTypes.size(); ++i)
            parts << QStringLiteral("Index%1: %2").arg(i + 1).arg(indexTypes[i]);
        decl += QLatin1Char('[') + parts.join(QStringLiteral("; ")) + QLatin1Char(']');
    }
    decl += QStringLiteral(": ") + type;
    if (isDefault)
        decl += QStringLiteral("; default");
    m->Declaration = decl;
    m->Get = std::move(get);
    m->Set = std::move(set);
    TScriptMember &added = Add(std::move(m));
    // Only this class's own default is recorded here; DefaultProperty later lets a descendant's
    // default shadow an ancestor's.
    if (isDefault)
        FDefault = &added;
    return *this;
}

TScriptClass &TScriptClass::AddMethod(const QString &declaration, TScriptMethod call)
{
    // "procedure Name(A: T; B, C: T): R" -> name, parameter types, result type
    auto m = std::make_unique<TScriptMember>();
    m->MemberKind = TScriptMember::Method;
    m->Declaration = declaration.trimmed();
    QString rest = m->Declaration;
    int blank = rest.indexOf(QLatin1Char(' '));
    if (blank < 0)
        throw EScriptError(QStringLiteral("Bad method declaration: %1").arg(declaration));
    // Drops the leading keyword. For "function F(A: T; B, C: Integer): Variant", the rest is "F(A:
    // T; B, C: Integer): Variant".
    rest = rest.mid(blank + 1).trimmed();
    int open = rest.indexOf(QLatin1Char('('));
    int close = rest.lastIndexOf(QLatin1Char(')'));
    int colon = rest.lastIndexOf(QLatin1Char(':'));
    // With no parentheses, the name ends at the colon, as in "function Count: Integer", or at the
    // end, as in "Run;", whose ";" is chopped below.
    QString name = rest.left(open >= 0 ? open : (colon >= 0 ? colon : rest.size())).trimmed();
    if (name.endsWith(QLatin1Char(';')))
        name.chop(1);
    m->Name = name;
    if (open >= 0 && close > open) {
        const QStringList groups = rest.mid(open + 1, close - open - 1).split(QLatin1Char(';'));
        for (const QString &g : groups) {
            if (g.trimmed().isEmpty())
                continue;
            int c = g.indexOf(QLatin1Char(':'));
            // A group without a colon is typed Variant. Each comma-separated name adds one entry,
            // so the example yields [T, Integer, Integer].
            QString type = c >= 0 ? g.mid(c + 1).trimmed() : QStringLiteral("Variant");
            int names = g.left(c >= 0 ? c : g.size()).count(QLatin1Char(',')) + 1;
            for (int i = 0; i < names; ++i)
                m->IndexTypes << type;
        }
    }
    // A colon after the closing parenthesis marks a result type. Without parentheses, close is -1,
    // so any colon counts. A procedure keeps an empty TypeName.
    if (colon > close) {
        QString type = rest.mid(colon + 1).trimmed();
        if (type.endsWith(QLatin1Char(';')))
            type.chop(1);
        m->TypeName = type;
    }
    m->Call = std::move(call);
    Add(std::move(m));
    return *this;
}

const TScriptMember *TScriptClass::FindMember(const QString &lowerName) const
{
    for (const TScriptClass *c = this; c; c = c->FAncestor) {
        auto it = c->FByName.constFind(lowerName);
        if (it != c->FByName.constEnd())
            return it.value();
    }
    return nullptr;
}

const TScriptMember *TScriptClass::DefaultProperty() const
{
    for (const TScriptClass *c = this; c; c = c->FAncestor)
        if (c->FDefault)
            return c->FDefault;
    return nullptr;
}

bool TScriptClass::InheritsFrom(const TScriptClass *cls) const
{
    for (const TScriptClass *c = this; c; c = c->FAncestor)
        if (c == cls)
            return true;
    return false;
}

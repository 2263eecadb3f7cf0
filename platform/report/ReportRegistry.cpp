/*
 * Keeps, for the whole process, what the report designer and engine look up by name. That covers
 * object class factories, component editors, property editor factories, property types and hidden
 * properties, texts, categories, script modules and a source of button images. Every name key is
 * stored and sought in lower case, so names match regardless of case. All of it sits in one
 * Registry reached through TProcessObjects and guarded by one recursive mutex, and callbacks are
 * copied out under the lock and called after it is released. The Unregister and Remove functions
 * use the registry only while it still exists.
 */
#include "platform/report/ReportRegistry.h"

#include "platform/report/Band.h"
#include "platform/report/MemoView.h"
#include "platform/report/PictureView.h"
#include "platform/report/PropertyEditor.h"
#include "platform/report/ReportPage.h"

#include "platform/rtl/ProcessObjects.h"

#include <QHash>
#include <QImage>
#include <QSet>

#include <algorithm>
#include <mutex>

namespace {

struct Registry {
    // Recursive because some calls take the lock and then call others that take it again.
    // PropertyType does so through FindObjectClass, and RegisterCategory through
    // UnregisterCategory.
    std::recursive_mutex Lock;
    QHash<QString, TrpxObjectInfo> Objects; // keys in lower case
    QHash<QString, TrpxComponentEditor> Editors;
    QHash<QString, QString> Texts;
    std::vector<TrpxScriptModule *> Modules;
    QHash<QString, TrpxPropertyEditorFactory> PropertyEditors; // keys in lower case
    std::vector<TrpxCategoryInfo> Categories;
    // Maps a button's index to its image; empty until SetButtonImages gives it a function.
    std::function<QImage(int)> ButtonImages;

    Registry()
    {
        // The built-in classes, registered when the registry is built.
        add<TrpxMemoView>(QStringLiteral("TrpxMemoView"));
        add<TrpxPictureView>(QStringLiteral("TrpxPictureView"));
        add<TrpxReportPage>(QStringLiteral("TrpxReportPage"));
        // The key is already in lower case here, so it is inserted as it stands.
        Objects.insert(QStringLiteral("trpxband"),
                       {QStringLiteral("TrpxBand"), [](TComponent *o) { return new TrpxBand(o); }});
        Texts.insert(QStringLiteral("prinvprop"), QStringLiteral("Valor no válido"));
        Texts.insert(QStringLiteral("prnotassigned"), QStringLiteral("(No asignado)"));
        Texts.insert(QStringLiteral("crbuildmx"), QStringLiteral("Construyendo la tabla cruzada..."));
        Texts.insert(QStringLiteral("crstname"), QStringLiteral("Nombre del estilo"));
        Texts.insert(QStringLiteral("dssavechangesto"), QStringLiteral("¿Guardar los cambios en "));
    }

    template <class T>
    void add(const QString &AName)
    {
        // The class name keeps its case for display, while the key is lowered.
        Objects.insert(AName.toLower(), {AName, [](TComponent *o) { return new T(o); }});
    }
};

Registry &registry()
{
    return TProcessObjects::Get<Registry>();
}

// Leaving the registry: once the process objects are freed there is nothing to leave.
Registry *registryToLeave()
{
    return TProcessObjects::Find<Registry>();
}

} // namespace

namespace rpx {

void RegisterObject(const TrpxObjectInfo &AInfo)
{
    std::lock_guard g(registry().Lock);
    // insert replaces an entry under the same name in any case, so registering a class again
    // replaces its factory.
    registry().Objects.insert(AInfo.ClassName.toLower(), AInfo);
}

void UnregisterObject(const QString &AClassName)
{
    Registry *r = registryToLeave();
    if (!r)
        return;
    std::lock_guard g(r->Lock);
    r->Objects.remove(AClassName.toLower());
}

const TrpxObjectInfo *FindObjectClass(const QString &AClassName)
{
    std::lock_guard g(registry().Lock);
    const auto it = registry().Objects.constFind(AClassName.toLower());
    // nullptr for an unknown class.
    return it == registry().Objects.constEnd() ? nullptr : &*it;
}

TrpxComponent *CreateObject(const QString &AClassName, TComponent *AOwner)
{
    // The factory is copied under the lock and called after it, so the object is built without
    // holding the registry.
    TrpxObjectFactory create;
    {
        std::lock_guard g(registry().Lock);
        const auto it = registry().Objects.constFind(AClassName.toLower());
        if (it == registry().Objects.constEnd())
            throw ERpxError(QStringLiteral("la clase de objeto '%1' no existe.").arg(AClassName.left(64)));
        create = it->Create;
    }
    return create(AOwner);
}

TrpxComponent *CloneObject(const TrpxComponent *AObject, TComponent *AOwner)
{
    // The copy is made through the object's own class name, so that class must be registered or
    // CreateObject throws; Assign then gives the copy the object's values.
    TrpxComponent *copy = CreateObject(AObject->ClassName(), AOwner);
    copy->Assign(AObject);
    return copy;
}

void HideProperty(const QString &AClassName, const QString &AProperty)
{
    std::lock_guard g(registry().Lock);
    auto it = registry().Objects.find(AClassName.toLower());
    // Unknown classes are ignored, and a property already hidden under any case is not added
    // twice.
    if (it != registry().Objects.end() && !it->HiddenProperties.contains(AProperty, Qt::CaseInsensitive))
        it->HiddenProperties << AProperty;
}

bool IsPropertyHidden(const QString &AClassName, const QString &AProperty)
{
    const TrpxObjectInfo *info = FindObjectClass(AClassName);
    return info && info->HiddenProperties.contains(AProperty, Qt::CaseInsensitive);
}

void SetPropertyType(const QString &AClassName, const QString &AProperty, const QString &ATypeName)
{
    std::lock_guard g(registry().Lock);
    auto it = registry().Objects.find(AClassName.toLower());
    if (it == registry().Objects.end())
        return;
    // A type already set for the property, in any case, is replaced; otherwise a new pair is
    // appended.
    for (auto &[name, type] : it->PropertyTypes)
        if (name.compare(AProperty, Qt::CaseInsensitive) == 0) {
            type = ATypeName;
            return;
        }
    it->PropertyTypes.append({AProperty, ATypeName});
}

QString PropertyType(const QString &AClassName, const QString &AProperty)
{
    std::lock_guard g(registry().Lock);
    const TrpxObjectInfo *info = FindObjectClass(AClassName);
    if (info)
        for (const auto &[name, type] : info->PropertyTypes)
            if (name.compare(AProperty, Qt::CaseInsensitive) == 0)
                return type;
    // Empty when the class is unknown or the property has no type set.
    return QString();
}

std::vector<TrpxObjectInfo> ObjectClasses()
{
    std::lock_guard g(registry().Lock);
    // A copy in the hash's own order, which is not the order of registration.
    return {registry().Objects.cbegin(), registry().Objects.cend()};
}

void RegisterCategory(const TrpxCategoryInfo &AInfo)
{
    std::lock_guard g(registry().Lock);
    // A category of the same name is removed first, so registering it again replaces it and moves
    // it to the end.
    UnregisterCategory(AInfo.Name);
    registry().Categories.push_back(AInfo);
}

void UnregisterCategory(const QString &AName)
{
    Registry *r = registryToLeave();
    if (!r)
        return;
    std::lock_guard g(r->Lock);
    std::erase_if(r->Categories, [&](const TrpxCategoryInfo &c) { return c.Name == AName; });
}

std::vector<TrpxCategoryInfo> Categories()
{
    std::lock_guard g(registry().Lock);
    return registry().Categories;
}

void SetButtonImages(std::function<QImage(int)> AImages)
{
    std::lock_guard g(registry().Lock);
    registry().ButtonImages = std::move(AImages);
}

QImage ButtonImage(int AIndex)
{
    std::function<QImage(int)> images;
    {
        std::lock_guard g(registry().Lock);
        images = registry().ButtonImages;
    }
    // A null image when no source is set or the index is negative. The source is called outside
    // the lock.
    return images && AIndex >= 0 ? images(AIndex) : QImage();
}

void RegisterPropertyEditor(const QString &ATypeName, TrpxPropertyEditorFactory AFactory)
{
    std::lock_guard g(registry().Lock);
    registry().PropertyEditors.insert(ATypeName.toLower(), std::move(AFactory));
}

void UnregisterPropertyEditor(const QString &ATypeName)
{
    Registry *r = registryToLeave();
    if (!r)
        return;
    std::lock_guard g(r->Lock);
    r->PropertyEditors.remove(ATypeName.toLower());
}

std::unique_ptr<TrpxPropertyEditor> CreatePropertyEditor(const std::vector<TrpxComponent *> &AComponents,
                                                         const QString &AProperty)
{
    TrpxPropertyEditorFactory factory;
    if (!AComponents.empty()) {
        // The type set for the first component's class decides the editor for all of them.
        // PropertyType is called before this block's lock, as it takes the lock itself.
        const QString type = PropertyType(AComponents.front()->ClassName(), AProperty);
        std::lock_guard g(registry().Lock);
        factory = registry().PropertyEditors.value(type.toLower());
    }
    if (factory)
        return factory(AComponents, AProperty);
    // With no components, or no factory registered for the type, the base editor is made.
    return std::make_unique<TrpxPropertyEditor>(AComponents, AProperty);
}

void RegisterComponentEditor(const QString &AClassName, TrpxComponentEditor AEditor)
{
    std::lock_guard g(registry().Lock);
    registry().Editors.insert(AClassName.toLower(), std::move(AEditor));
}

void UnregisterComponentEditor(const QString &AClassName)
{
    Registry *r = registryToLeave();
    if (!r)
        return;
    std::lock_guard g(r->Lock);
    r->Editors.remove(AClassName.toLower());
}

bool HasEditor(const QString &AClassName)
{
    std::lock_guard g(registry().Lock);
    return registry().Editors.contains(AClassName.toLower());
}

bool EditObject(TrpxComponent *AObject, QWidget *ADesigner)
{
    TrpxComponentEditor editor;
    {
        std::lock_guard g(registry().Lock);
        editor = registry().Editors.value(AObject->ClassName().toLower());
    }
    // false when the class has no editor; otherwise whatever the editor returns.
    return editor && editor(AObject, ADesigner);
}

void SetText(const QString &AName, const QString &AText)
{
    std::lock_guard g(registry().Lock);
    registry().Texts.insert(AName.toLower(), AText);
}

QString Text(const QString &AName)
{
    std::lock_guard g(registry().Lock);
    // Empty for a name never set.
    return registry().Texts.value(AName.toLower());
}

void AddScriptModule(TrpxScriptModule *AModule)
{
    std::lock_guard g(registry().Lock);
    auto &m = registry().Modules;
    // Each module is kept once, in the order added, which is the order in which CallScriptMethod
    // asks them.
    if (std::find(m.begin(), m.end(), AModule) == m.end())
        m.push_back(AModule);
}

void RemoveScriptModule(TrpxScriptModule *AModule)
{
    Registry *r = registryToLeave();
    if (!r)
        return;
    std::lock_guard g(r->Lock);
    auto &m = r->Modules;
    m.erase(std::remove(m.begin(), m.end(), AModule), m.end());
}

std::vector<TrpxScriptModule *> ScriptModules()
{
    std::lock_guard g(registry().Lock);
    return registry().Modules;
}

Variant CallScriptMethod(void *AObject, const QString &AClassName, const QString &AMember,
                         const std::vector<Variant> &AArgs)
{
    // A null object gives 0 without asking any module.
    Variant result = 0;
    if (!AObject)
        return result;
    // ScriptModules returns a copy, so a module added or removed during a call does not disturb
    // the loop.
    for (TrpxScriptModule *m : ScriptModules()) {
        // The result is reset before each module, so one that declines leaves no value behind. The
        // member name goes in upper case, and the first module that handles it wins.
        result = 0;
        if (m->CallMethod(AObject, AClassName, AMember.toUpper(), AArgs, result))
            return result;
    }
    // 0 when no module handles the call.
    return Variant(0);
}

Variant CallScriptMethod(TrpxComponent *AObject, const QString &AMember, const std::vector<Variant> &AArgs)
{
    // The class name is taken from the component itself.
    return AObject ? CallScriptMethod(AObject, AObject->ClassName(), AMember, AArgs) : Variant(0);
}

} // namespace rpx

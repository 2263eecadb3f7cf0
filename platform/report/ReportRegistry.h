#pragma once
// What the report layer knows by name: the object classes it can create when it
// reads a report file, the designer's facts about them, the editors that open
// for an object, the texts of the engine, and the modules that make objects
// reachable from report scripts. One of the installed process objects; what
// unregisters after they are freed has nothing to leave.

#include "platform/report/ReportComponent.h"

#include "platform/rtl/Variant.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QImage;
class QWidget;
class TrpxPropertyEditor;

using TrpxObjectFactory = std::function<TrpxComponent *(TComponent *AOwner)>;

struct TrpxObjectInfo {
    QString ClassName;
    TrpxObjectFactory Create;
    int ButtonBitmap = -1;   // the designer's button image, -1 none
    int ImageIndex = -1;
    QStringList Categories;  // designer pages it is offered on
    QString Category;        // the designer's named group, if any
    QStringList HiddenProperties;
    // Properties that link to another component, with the class of what they link to;
    // the designer edits them through the property editor of that class.
    QList<std::pair<QString, QString>> PropertyTypes;
};

// A named group of the designer's palette, with its button image and hint.
struct TrpxCategoryInfo {
    QString Name;
    int ButtonBitmap = -1;
    QString Hint;
};

// A component editor: edits the object in a modal window owned by ADesigner; true when accepted.
using TrpxComponentEditor = std::function<bool(TrpxComponent *AObject, QWidget *ADesigner)>;

class TScript;

// Makes the property editor of a property (its name) of the components.
using TrpxPropertyEditorFactory =
    std::function<std::unique_ptr<TrpxPropertyEditor>(const std::vector<TrpxComponent *> &, const QString &)>;

// A script module: makes classes known to report scripts, and answers their calls on
// objects (member names in upper case). AObject is a report object (a TrpxComponent)
// for the classes of report objects, else an object of the class AClassName names.
// CallMethod returns false when the module does not know the object's class.
class TrpxScriptModule {
public:
    virtual ~TrpxScriptModule() = default;
    // Registers the module's classes, enumerations and members with a report's script
    // (ReportScript.h helps to route the members to CallMethod).
    virtual void RegisterScript(TScript &AScript) = 0;
    virtual bool CallMethod(void *AObject, const QString &AClassName, const QString &AMember,
                            const std::vector<Variant> &AArgs, Variant &AResult) = 0;
};

namespace rpx {

void RegisterObject(const TrpxObjectInfo &AInfo);
void UnregisterObject(const QString &AClassName);
const TrpxObjectInfo *FindObjectClass(const QString &AClassName);
// A new object of the registered class, owned by AOwner; raises ERpxError for an unknown class.
TrpxComponent *CreateObject(const QString &AClassName, TComponent *AOwner);
// A copy of AObject (its stored properties, not its name), owned by AOwner.
TrpxComponent *CloneObject(const TrpxComponent *AObject, TComponent *AOwner);
void HideProperty(const QString &AClassName, const QString &AProperty);
bool IsPropertyHidden(const QString &AClassName, const QString &AProperty);

// The class AProperty of AClassName links to (TrpxObjectInfo::PropertyTypes).
void SetPropertyType(const QString &AClassName, const QString &AProperty, const QString &ATypeName);
QString PropertyType(const QString &AClassName, const QString &AProperty);
// Every registered class, in no particular order.
std::vector<TrpxObjectInfo> ObjectClasses();
void RegisterCategory(const TrpxCategoryInfo &AInfo);
void UnregisterCategory(const QString &AName);
std::vector<TrpxCategoryInfo> Categories();
// The designer's button images by number (the program's own pictures); a null image
// when there is none.
void SetButtonImages(std::function<QImage(int)> AImages);
QImage ButtonImage(int AIndex);

// Property editors by the class of what a property links to.
void RegisterPropertyEditor(const QString &ATypeName, TrpxPropertyEditorFactory AFactory);
void UnregisterPropertyEditor(const QString &ATypeName);
// The editor of AProperty of the components (all of the first one's class): the registered
// one of the property's type, else the plain text editor.
std::unique_ptr<TrpxPropertyEditor> CreatePropertyEditor(const std::vector<TrpxComponent *> &AComponents,
                                                         const QString &AProperty);

void RegisterComponentEditor(const QString &AClassName, TrpxComponentEditor AEditor);
void UnregisterComponentEditor(const QString &AClassName);
// Runs the editor of the object's class; false when there is none or it was cancelled.
bool EditObject(TrpxComponent *AObject, QWidget *ADesigner);
bool HasEditor(const QString &AClassName);

// The engine's texts by name (descriptions, messages, event parameter lists).
void SetText(const QString &AName, const QString &AText);
QString Text(const QString &AName);

void AddScriptModule(TrpxScriptModule *AModule);
void RemoveScriptModule(TrpxScriptModule *AModule);
// The modules in the order they were added.
std::vector<TrpxScriptModule *> ScriptModules();
// A script's call of AMember on AObject of class AClassName: 0 when no module answers or the
// object is none.
Variant CallScriptMethod(void *AObject, const QString &AClassName, const QString &AMember,
                         const std::vector<Variant> &AArgs = {});
// The same on a report object, by its own class name.
Variant CallScriptMethod(TrpxComponent *AObject, const QString &AMember, const std::vector<Variant> &AArgs = {});

} // namespace rpx

#pragma once
// The report cube: a cube that lives in a report and is loaded from a cube file
// (or the data source it is given), for cross-tabs and charts of that report.

#include "platform/report/ReportComponent.h"

#include <memory>
#include <vector>

class TtvxCube;
class TtvxpCube;

// A report object whose own slice reads a report cube. Closing the cube empties the
// slice, so the object keeps its design (layout, templates) first, and takes it back
// once the cube is open again.
class ItvxpCubeUser {
public:
    virtual void CubeClosing(TtvxpCube *ACube) = 0;
    virtual void CubeOpened(TtvxpCube *ACube) = 0;

protected:
    ~ItvxpCubeUser() = default;
};

class TtvxpCube : public TrpxDialogComponent {
public:
    explicit TtvxpCube(TComponent *AOwner = nullptr);
    ~TtvxpCube() override;

    QString ClassName() const override { return QStringLiteral("TtvxpCube"); }
    QString GetDescription() const override;
    void DefineProperties(TrpxPropFiler &AFiler) override;
    void Loaded() override;

    // The cube in use: the one set from outside, else the component's own.
    TtvxCube *Cube() const;
    void SetCube(TtvxCube *Value) { FExternalCube = Value; }
    TtvxCube *OwnCube() const { return FCube.get(); }

    QString FileName() const;
    void SetFileName(const QString &Value);
    bool Active() const;
    // The Active the report stores (the cube may have failed to load).
    bool StoredActive() const { return FLoadActive; }
    // Loads or closes the own cube when it has a data source or a file; otherwise only
    // the stored flag changes. The users hear of it before the cube closes and after it opens.
    void SetActive(bool Value);
    bool RunScriptInDesigner() const { return FRunScriptInDesigner; }
    void SetRunScriptInDesigner(bool Value);
    // Adds to the report's notices, when the cube could not be opened from its file, which
    // cube and file it is and why: what reads it prints empty. True when it said so.
    bool SayOpenFault() const;
    // Why the cube is not open, for AReader (the table or chart that reads it): Active
    // False, no file named, or the file and why it did not open; and what to set. Empty
    // when it is open.
    QString WhyNotOpen(const QString &AReader) const;
    // Whether a report object's own slice reads the cube.
    bool HasUsers() const { return !FUsers.empty(); }
    // Only a report database dataset may be assigned; we have none, so any object is refused
    // with an error message and the value stays.
    void SetDataset(TrpxComponent *Value);
    TrpxComponent *Dataset() const { return nullptr; }

    // A report object's own slice leaves the cube AFROM and reads ATO (either may be none);
    // the cubes tell the objects that read them when they close and open.
    static void MoveUser(ItvxpCubeUser *AUser, TtvxpCube *AFrom, TtvxpCube *ATo);

private:
    void TellUsers(void (ItvxpCubeUser::*ATell)(TtvxpCube *));
    // Opens the own cube from its source, keeping why a cube file did not open, or closes it.
    void ActivateOwnCube(bool AValue);
    // The designer names the file of a cube stored open: a closed one reads it.
    void FileNamed(const QString &AFileName);
    QString OpenFaultText() const;

    bool FRunScriptInDesigner = false;
    std::unique_ptr<TtvxCube> FCube;
    TtvxCube *FExternalCube = nullptr; // not owned
    bool FLoadActive = false;          // the stored Active
    std::vector<ItvxpCubeUser *> FUsers; // not owned; each leaves when it unbinds
    QString FOpenFault;                  // why the cube file did not open when it was last made active
};

#pragma once

#include <QString>

// The root of the platform's class tree. Objects are referred to through
// pointers, so the destructor is virtual and the class name is available for
// messages.
class TObject {
public:
    TObject() = default;
    virtual ~TObject();

    // Name of the most derived class, for messages such as assignment errors.
    virtual QString ClassName() const;
};

// An object that can copy its state from another through Assign.
class TPersistent : public TObject {
public:
    // Copies src's state into this object. The default asks src to assign
    // itself to us (AssignTo); when neither side knows the other the call
    // raises EAssignError "Cannot assign a <src> to a <this>".
    virtual void Assign(const TPersistent *src);

protected:
    // Lets a source that knows its destination do the copy; the default
    // raises EAssignError.
    virtual void AssignTo(TPersistent *dest) const;

    // Raises EAssignError for an assignment from src (nullptr names "nil").
    [[noreturn]] void AssignError(const TPersistent *src) const;
};

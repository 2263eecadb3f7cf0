#pragma once

#include <QString>
#include <exception>

// The one base of every exception the program raises outside the engine's
// coded errors. Message is what the user is shown.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : Message(std::move(message)), FUtf8(Message.toUtf8()) {}
    const char *what() const noexcept override { return FUtf8.constData(); }

    QString Message;

private:
    QByteArray FUtf8; // what() must outlive the call
};

// The run-time library's own error kinds, named as the callers expect them.
#define QUELVA_DECLARE_EXCEPTION(Name, Base)                 \
    class Name : public Base {                               \
    public:                                                  \
        explicit Name(QString message) : Base(std::move(message)) {} \
    };

QUELVA_DECLARE_EXCEPTION(EConvertError, Exception)    // text to number or date failed
QUELVA_DECLARE_EXCEPTION(EVariantError, Exception)    // a Variant conversion or operation failed
QUELVA_DECLARE_EXCEPTION(EListError, Exception)       // a list index out of bounds
QUELVA_DECLARE_EXCEPTION(EStreamError, Exception)     // a stream could not be read, written or opened
QUELVA_DECLARE_EXCEPTION(EReadError, EStreamError)    // the input ended before a value was complete
QUELVA_DECLARE_EXCEPTION(EFileError, EStreamError)    // a file could not be created, opened or renamed
QUELVA_DECLARE_EXCEPTION(EZlibError, EStreamError)    // compressed data is corrupt
QUELVA_DECLARE_EXCEPTION(EAssignError, Exception)     // Assign between incompatible objects
QUELVA_DECLARE_EXCEPTION(EAbstractError, Exception)   // an abstract operation was called
QUELVA_DECLARE_EXCEPTION(EComponentError, Exception)  // a component name clash or ownership error

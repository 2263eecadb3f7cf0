#pragma once

#include "app/SessionDatabase.h"
#include "app/UiPort.h"

#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbTransaction.h"

#include <QDate>
#include <QStringList>

#include <memory>
#include <vector>

class TAppState;
class TfmCubosPer;
struct TScannedParam;

// One input line of the parameter dialog.
class TParamFrame {
public:
    virtual ~TParamFrame();
    QChar Type;           // the parameter's type letter
    QString Label1;       // the name without letter and separator, and ":"
    QString NOMBRE_PARAM; // the query's parameter name
};

class TfrFecha : public TParamFrame {
public:
    QDate dbFecha;
};

class TfrString : public TParamFrame {
public:
    QString dbString;
};

class TfrNumeric : public TParamFrame {
public:
    QString dbNumeric;
};

class TfrBoolean : public TParamFrame {
public:
    static const QStringList Items; // "Sí", "No"
    int dbBoolean = 0;              // the chosen item
    QString Value() const { return dbBoolean == 0 ? QStringLiteral("S") : QStringLiteral("N"); }
};

// A choice among the values of a lookup query, read on the own tables'
// database under the session user's own login (the dialog's attachment), in
// a read-only transaction of its own.
class TfrDinamico : public TParamFrame {
public:
    explicit TfrDinamico(TFbDatabase &database);
    TFbTransaction trTrans;
    TFbQuery dsDinamico;
    QString LookupField; // the column whose values are offered and handed over
    QStringList Items;   // its values as the list shows them, in the query's order (LookupValue)
    QVariantList Values; // the value each item hands over
    QString ServerType;  // the type the column's values reach the server in; empty: as texts
    int ItemIndex = -1;  // nothing chosen
    QString Text() const { return ItemIndex >= 0 ? Items.value(ItemIndex) : QString(); }
    // What the query receives: the chosen item's value; with nothing chosen,
    // an empty text in a list of texts and null in any other.
    QVariant Value() const;
    // The type in which Value() reaches a database of the character set: the
    // column's (ServerType), or a text's own (LookupTextType).
    QString SentType(const QString &charset) const;
    // Reads the lookup's values; raises the database's error.
    void Open();
};

// "Parámetros de la consulta": one input line per parameter a custom cube's
// query declares; "Aceptar" hands the values to the query about to run.
class TfmParametros : public TAppForm {
public:
    TfmParametros(TAppState &state, TfmCubosPer &list);
    ~TfmParametros() override;

    QString Label2;      // the cube's name
    QStringList Memo1;   // the query's lines
    QString MOTOR;       // "FB" Firebird and dsDataset; anything else SQL Server and MSQuery1
    QString CONSULTA;    // the text the scan read
    bool EJECUTAR = false;

    // The frames of each type, and all of them in the order found (the scroll box).
    std::vector<std::unique_ptr<TfrFecha>> Fechas;
    std::vector<std::unique_ptr<TfrNumeric>> Numerics;
    std::vector<std::unique_ptr<TfrString>> Strings;
    std::vector<std::unique_ptr<TfrBoolean>> Booleans;
    std::vector<std::unique_ptr<TfrDinamico>> Dinamicos;
    std::vector<TParamFrame *> ScrollBox1;
    int Num_Fecha() const { return int(Fechas.size()) - 1; }
    int Num_Numeric() const { return int(Numerics.size()) - 1; }
    int Num_String() const { return int(Strings.size()) - 1; }
    int Num_Boolean() const { return int(Booleans.size()) - 1; }
    int Num_Dinamico() const { return int(Dinamicos.size()) - 1; }

    void Analiza_Consulta();
    void Asigna_Valores();
    void Inicializar_Frames();

    // Hands the values over and closes, unless a number line holds no number
    // the query can take: that is told, naming the line, and the dialog stays.
    void btnAceptarClick();
    void btnCancelarClick();

    // Why the server refused to run the query with the values handed over,
    // in Spanish and naming the lines: a row count (FIRST, SKIP, ROWS)
    // below 0 or with decimals, a calculation beyond the range of its
    // numbers. Empty for an error the values typed do not explain.
    QString RefusedValues(const EFbError &AError) const;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    bool Firebird() const { return MOTOR == QLatin1String("FB"); }
    // False when the lookup could not be read (the run is cancelled).
    bool AddDinamico(const TScannedParam &p);
    // False, once the user is told which line and why, when a number line is
    // empty, holds no whole number in the program's format, or one of more
    // digits than Firebird compares exactly.
    bool NumbersTyped() const;
    // False, once the user is told, when a line's parameter is not one the
    // query receives (the run is cancelled: nothing typed mends it).
    bool ParametersFound() const;
    template <class Params> void AssignTo(Params &params) const;
    // Every parameter of the query without a value: one the dialog does not
    // set runs null, whatever the cube run before gave it.
    void ClearValues();

    TAppState &state_;
    TfmCubosPer &list_;
    TSessionDatabase session_; // where the lookups read, while the dialog shows
    // The number lines handed over (line, text typed), kept once the frames
    // go, for RefusedValues.
    std::vector<std::pair<QString, QString>> numbersGiven_;
};

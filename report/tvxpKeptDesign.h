#pragma once
// The stored values of a report object's design (the layout of its own slice; of a
// cross-tab also its templates and design sizes) while they cannot be applied: read
// before the object's report cube is known, kept while that cube is closed, or left
// behind when the object turned to another source. They are the object's own, one set
// for each report cube it showed a design on: the object takes a set back once it reads
// that cube open, and writes it as it was kept while it reads that cube closed.

#include <QByteArray>

#include <vector>

class TComponent;
class TtvxpCube;

class TtvxpKeptDesign {
public:
    // AWatcher is the object: it hears when a cube values wait for goes (and then calls
    // Forget). ACount values a set, by index.
    TtvxpKeptDesign(TComponent *AWatcher, size_t ACount) : FWatcher(AWatcher), FCount(ACount) {}

    // Values wait for ACube (nullptr: values read before any cube was bound).
    bool WaitsFor(const TtvxpCube *ACube) const { return Find(ACube) != nullptr; }
    // The value AIndex kept for ACube; empty when none is.
    QByteArray Value(const TtvxpCube *ACube, size_t AIndex) const;
    // A value read with the report before its cube is known.
    void Read(size_t AIndex, const QByteArray &AData);
    // Keeps the design as it stands on ACube, in place of any values kept for it.
    void Keep(TtvxpCube *ACube, std::vector<QByteArray> AValues);
    // Values read before any cube was bound wait for the first one the object reads.
    void Adopt(TtvxpCube *ACube);
    // The value AIndex kept for ACube, no longer kept.
    QByteArray Take(const TtvxpCube *ACube, size_t AIndex);
    // A cube values wait for is going: they are dropped, unless the object reads that cube
    // (AReads), whose values then wait for none.
    void Forget(const TComponent *AGone, bool AReads);

private:
    struct TSet {
        TtvxpCube *Cube; // not owned; free-notification link of FWatcher, or nullptr
        std::vector<QByteArray> Values;
    };
    const TSet *Find(const TtvxpCube *ACube) const;
    TSet *Find(const TtvxpCube *ACube);
    // Drops the set when it holds nothing any more.
    void DropEmpty(const TtvxpCube *ACube);

    TComponent *FWatcher;
    size_t FCount;
    std::vector<TSet> FSets; // at most one a cube, each holding some value
};

/*
 * Keeps a report object's design values in sets, one for each report cube, plus one for values
 * read before any cube is bound (Cube nullptr). Each set holds FCount values by index, and
 * DropEmpty removes it once every value is empty. A set for a real cube registers FWatcher for
 * free notification, which Forget answers; the link goes away with the set.
 */
#include "report/tvxpKeptDesign.h"

#include "report/tvxpCube.h"

#include <algorithm>

namespace {

bool holdsAny(const std::vector<QByteArray> &AValues)
{
    return std::any_of(AValues.begin(), AValues.end(), [](const QByteArray &v) { return !v.isEmpty(); });
}

} // namespace

const TtvxpKeptDesign::TSet *TtvxpKeptDesign::Find(const TtvxpCube *ACube) const
{
    for (const TSet &set : FSets)
        if (set.Cube == ACube)
            return &set;
    return nullptr;
}

TtvxpKeptDesign::TSet *TtvxpKeptDesign::Find(const TtvxpCube *ACube)
{
    return const_cast<TSet *>(std::as_const(*this).Find(ACube));
}

QByteArray TtvxpKeptDesign::Value(const TtvxpCube *ACube, size_t AIndex) const
{
    const TSet *set = Find(ACube);
    // at throws when AIndex is not below FCount.
    return set ? set->Values.at(AIndex) : QByteArray();
}

void TtvxpKeptDesign::Read(size_t AIndex, const QByteArray &AData)
{
    TSet *set = Find(nullptr);
    // The unbound set starts with FCount empty values.
    if (!set)
        set = &FSets.emplace_back(TSet{nullptr, std::vector<QByteArray>(FCount)});
    set->Values.at(AIndex) = AData;
    DropEmpty(nullptr);
}

void TtvxpKeptDesign::Keep(TtvxpCube *ACube, std::vector<QByteArray> AValues)
{
    // Padded or cut to FCount, so every index below it is valid.
    AValues.resize(FCount);
    if (TSet *set = Find(ACube)) {
        set->Values = std::move(AValues);
        DropEmpty(ACube);
        return;
    }
    // A new set is made only when it holds a value, since DropEmpty would remove it at once.
    if (!holdsAny(AValues))
        return;
    if (ACube)
        ACube->FreeNotification(FWatcher);
    FSets.push_back({ACube, std::move(AValues)});
}

void TtvxpKeptDesign::Adopt(TtvxpCube *ACube)
{
    TSet *read = Find(nullptr);
    if (!read || !ACube)
        return;
    // The values move from the unbound set to ACube's.
    std::vector<QByteArray> values = std::move(read->Values);
    DropEmpty(nullptr);
    Keep(ACube, std::move(values));
}

QByteArray TtvxpKeptDesign::Take(const TtvxpCube *ACube, size_t AIndex)
{
    TSet *set = Find(ACube);
    if (!set)
        return QByteArray();
    QByteArray value = std::exchange(set->Values.at(AIndex), QByteArray());
    DropEmpty(ACube);
    return value;
}

void TtvxpKeptDesign::Forget(const TComponent *AGone, bool AReads)
{
    // The links went with the component: nothing to take back.
    for (auto it = FSets.begin(); it != FSets.end(); ++it)
        if (it->Cube && it->Cube == AGone) {
            std::vector<QByteArray> values = std::move(it->Values);
            FSets.erase(it);
            // A cube the object reads hands its values to the unbound set, unless a set already
            // waits there; then they are dropped.
            if (AReads && !WaitsFor(nullptr))
                FSets.push_back({nullptr, std::move(values)});
            return;
        }
}

void TtvxpKeptDesign::DropEmpty(const TtvxpCube *ACube)
{
    for (auto it = FSets.begin(); it != FSets.end(); ++it)
        if (it->Cube == ACube) {
            if (!holdsAny(it->Values)) {
                if (it->Cube)
                    it->Cube->RemoveFreeNotification(FWatcher);
                FSets.erase(it);
            }
            return;
        }
}

#pragma once
// A property filer over plain maps: Assign copies objects through it, and the
// XML reader hands it the attributes of one element.

#include "platform/report/PropFiler.h"

#include <QHash>

class TrpxMapFiler : public TrpxPropFiler {
public:
    // Names are compared without regard to case (the map keys are lower case).
    using TextMap = QHash<QString, QString>;
    using BinaryMap = QHash<QString, QByteArray>;

    TrpxMapFiler(bool AReading, TextMap &ATexts, BinaryMap &ABinaries, bool AEditing = false)
        : FReading(AReading), FEditing(AEditing), FTexts(ATexts), FBinaries(ABinaries)
    {
    }

    bool Reading() const override { return FReading; }
    bool Editing() const override { return FEditing; }
    void Text(const QString &AName, const std::function<QString()> &AGet,
              const std::function<void(const QString &)> &ASet) override;
    void Binary(const QString &AName, const std::function<QByteArray()> &AGet,
                const std::function<void(const QByteArray &)> &ASet) override;

    // Names in the order they were written, for a stable file.
    const QStringList &Order() const { return FOrder; }
    const QStringList &BinaryOrder() const { return FBinaryOrder; }

private:
    bool FReading, FEditing;
    TextMap &FTexts;
    BinaryMap &FBinaries;
    QStringList FOrder, FBinaryOrder;
};

#pragma once

#include "CubeFixture.h"
#include "SliceLayoutBuilder.h"

#include "slice/tvxSlice.h"

#include "platform/rtl/Stream.h"

#include <QRegularExpression>
#include <QString>

// A slice on the twelve-sales cube and what layout tests compare of it.
struct TLayoutSlice : TTwelveSalesCube, TFieldByName<TLayoutSlice> {
    TtvxSlice Slice;

    TLayoutSlice()
    {
        Slice.SetCube(&Cube);
        Cube.SetActive(true);
    }

    // The layout as text, without the timestamps (the only part that differs between two saves).
    static QString LayoutText(TtvxSlice &ASlice, TtvxItemsForStoreWithSlice AItems = {tvxiss_Groups, tvxiss_Filters,
                                                                                        tvxiss_Charts})
    {
        TMemoryStream s;
        ASlice.SaveToStream(&s, AItems);
        QString text = QString::fromUtf8(static_cast<const char *>(s.Memory()), qsizetype(s.Size()));
        return text.replace(QRegularExpression(QStringLiteral("timestamp=\"[^\"]*\"")), QStringLiteral("timestamp"));
    }
    QString LayoutText() { return LayoutText(Slice); }

    // Every visible cell with its headers, as the clipboard copies them.
    static QString Cells(const TtvxSlice &ASlice)
    {
        return ASlice.GetAsPlainText(0, ASlice.RowCount() - 1, 0, ASlice.ColCount() - 1, true);
    }
    QString Cells() const { return Cells(Slice); }

    bool Load(const QByteArray &ABytes)
    {
        TBytesStream s(ABytes);
        return Slice.LoadFromStream(&s);
    }
    // ALayout read into AOther, made a second slice on the same cube.
    bool LoadInto(TtvxSlice &AOther, const QString &ALayout)
    {
        AOther.SetCube(&Cube);
        TBytesStream s(ALayout.toUtf8());
        return AOther.LoadFromStream(&s);
    }
};

#pragma once

// What the cube fuzz targets do with their bytes: load them as a cube and,
// when it loaded, read every caption of every field, every record's value of
// every field and the groups, then save it and load what it saved, which must
// give the same number of records.

#include "engine/tvxCubeFile.h"
#include "engine/tvxGroups.h"

#include <cstdio>
#include <cstdlib>

// Loads the bytes into the cube: false when they hold no cube or are refused.
inline bool FuzzLoadCube(TtvxCube &cube, const QByteArray &bytes)
{
    TBytesStream stream(bytes);
    try {
        cube.LoadFromStream(&stream);
    } catch (const Exception &) {
        return false;
    }
    return cube.Active();
}

inline void FuzzReadFields(const TtvxFields *fields, const TtvxSourceHolder *holder)
{
    for (int i = 0; i < fields->Count(); ++i) {
        const TtvxCommonField *f = fields->Items(i);
        for (int v = 0; v < f->UVCount(); ++v) {
            (void)f->GetCaptionValueAtIndex(v);
            (void)f->GetValueAsVariantAtIndex(v);
        }
        for (int g = 0; g < f->GroupCount(); ++g) {
            (void)f->GetGroupCaption(g);
            for (int m = 0; m < f->GetGroupUVCount(g); ++m)
                (void)f->GetUVCaptionInGroup(g, m);
        }
        for (int r = 0; r < holder->RecordsCount(); ++r) {
            (void)holder->GetUniqueValueCaption(r, f);
            (void)holder->GetUniqueValueAsVariant(r, f);
        }
        if (f->Fields())
            FuzzReadFields(f->Fields(), holder);
    }
}

inline void FuzzReadThrough(TtvxCube &cube)
{
    FuzzReadFields(cube.Fields(), cube.SourceHolder());
    TMemoryStream saved;
    try {
        cube.SaveToStream(saved, TCompressionLevel::clNone);
    } catch (const Exception &) {
        return; // what no cube file can hold (a text past 65535 bytes) is refused
    }
    saved.SetPosition(0);
    TtvxCube again;
    try {
        again.LoadFromStream(&saved);
    } catch (const Exception &e) {
        std::fprintf(stderr, "a saved cube does not load: %s\n", qPrintable(e.Message));
        std::abort();
    }
    if (!again.Active() || again.SourceHolder()->RecordsCount() != cube.SourceHolder()->RecordsCount())
        std::abort();
}

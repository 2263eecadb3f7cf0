#pragma once
// What the report objects' editor windows share about the slice they edit: its
// layout saved and put back, a first layout for a slice that has none, and the
// live grid that shows it.

#include <QByteArray>

class QWidget;
class TtvxSlice;

QByteArray tvxpSliceLayout(TtvxSlice *ASlice);
void tvxpLoadSliceLayout(TtvxSlice *ASlice, const QByteArray &ALayout);
// Every numeric field becomes a summed measure under its caption, every other field
// goes to the filter page.
void tvxpMakeFirstLayout(TtvxSlice *ASlice);
// Replaces AOld (may be nullptr) on ASheet by a grid showing ASlice, made by the
// views' grid factory (tvxpCrossEditor.h); a note when there is none. Returns it.
QWidget *tvxpShowSliceGrid(QWidget *ASheet, QWidget *AOld, TtvxSlice *ASlice);

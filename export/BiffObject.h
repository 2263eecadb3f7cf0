/*
 * Shared base of the workbook writer: the exception for failed internal checks, the BIFF_ASSERT
 * macro that raises it, the TBiffObject interface through which each part writes its records to a
 * TBiffStream, and the record numbers it writes.
 */
#pragma once

#include "platform/rtl/Exception.h"

class TBiffStream;

// An internal consistency check of the workbook writer failed.
QUELVA_DECLARE_EXCEPTION(EBiffAssertion, Exception)

[[noreturn]] void RaiseBiffAssertion(const char *message, int line);
// The do-while(0) wrapper makes BIFF_ASSERT(...); act as one statement, even after an unbraced if;
// __LINE__ passes the line where the macro is used.
#define BIFF_ASSERT(cond, message)                 \
    do {                                           \
        if (!(cond))                               \
            RaiseBiffAssertion(message, __LINE__); \
    } while (0)

// Base of every part of the workbook model.
class TBiffObject {
public:
    // Parts are owned through base pointers, so the destructor is virtual.
    virtual ~TBiffObject() = default;
    virtual void Flush(TBiffStream &stream) = 0;
};

// Record numbers written by the workbook writer.
namespace biff {
enum : quint16 {
    BOF = 0x0809, EOF_ = 0x000A, CONTINUE = 0x003C, FILEPASS = 0x002F, INTERFACEHDR = 0x00E1,
    MMS = 0x00C1, INTERFACEEND = 0x00E2, WRITEACCESS = 0x005C, CODEPAGE = 0x0042, DSF = 0x0161,
    TABID = 0x013D, WINDOWPROTECT = 0x0019, PROTECT = 0x0012, PASSWORD = 0x0013, PROT4REV = 0x01AF,
    PROT4REVPASS = 0x01BC, WINDOW1 = 0x003D, BACKUP = 0x0040, HIDEOBJ = 0x008D, DATEMODE = 0x0022,
    PRECISION = 0x000E, REFRESHALL = 0x01B7, BOOKBOOL = 0x00DA, FONT = 0x0031, FORMAT = 0x041E,
    XF = 0x00E0, STYLE = 0x0293, PALETTE = 0x0092, USESELFS = 0x0160, BOUNDSHEET = 0x0085,
    COUNTRY = 0x008C, SST = 0x00FC, CALCMODE = 0x000D, CALCCOUNT = 0x000C, REFMODE = 0x000F,
    ITERATION = 0x0011, DELTA = 0x0010, SAVERECALC = 0x005F, PRINTHEADERS = 0x002A,
    PRINTGRIDLINES = 0x002B, GRIDSET = 0x0082, GUTS = 0x0080, DEFAULTROWHEIGHT = 0x0225,
    WSBOOL = 0x0081, HEADER = 0x0014, FOOTER = 0x0015, HCENTER = 0x0083, VCENTER = 0x0084,
    LEFTMARGIN = 0x0026, RIGHTMARGIN = 0x0027, TOPMARGIN = 0x0028, BOTTOMMARGIN = 0x0029,
    SETUP = 0x00A1, DEFCOLWIDTH = 0x0055, DIMENSIONS = 0x0200, ROW = 0x0208, DBCELL = 0x00D7,
    BLANK = 0x0201, NUMBER = 0x0203, BOOLERR = 0x0205, LABELSST = 0x00FD, WINDOW2 = 0x023E, MERGEDCELLS = 0x00E5,
    RRDHEAD = 0x0138, USREXCL = 0x0194, FILELOCK = 0x0195, RRDINFO = 0x0196,
};
// Larger bodies have to be split, as the sheet does with its merged ranges.
constexpr int MaxRecordData = 8224; // the BIFF8 limit of a record's body
} // namespace biff

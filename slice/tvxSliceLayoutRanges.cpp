// The range rules of the older layouts. They become range highlights of the
// measure once the highlight rules exist; until then they are read and dropped.
#include "slice/tvxSliceLayout.h"

namespace tvx_layout {

void ReadVersion1Ranges(TtvxMeasureField &, TtvxXMLItem *) {}

void ApplyLegacyRanges(TtvxMeasureField &, const std::vector<TtvxLegacyRange> &) {}

} // namespace tvx_layout

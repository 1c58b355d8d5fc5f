// The two fixed word lists built into the main window: the abuse list and the
// farewell list, as Windows-1251 lines.
#pragma once

#include <string>
#include <vector>

namespace besedka {

// The abuse list: 62 lines, line 0 empty and never scanned, lines 1 to 61 the
// uppercase entries. "БЛЯ ", "ГАД " and "ХЕР " end with a blank that belongs
// to the entry.
const std::vector<std::string>& AbuseList();

// The farewell list: 39 lines. Lines 13 to 25 repeat lines 0 to 12 with a
// full stop, lines 26 to 38 with an exclamation mark. Only lines 1 to 38 are
// compared, so "АЛОХА" alone is no farewell.
const std::vector<std::string>& FarewellList();

}  // namespace besedka

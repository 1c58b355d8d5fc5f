// The fixed lists, written here as UTF-8 and converted once to Windows-1251.
#include "engine/fixed_lists.h"

#include <string_view>

#include "text/cp1251.h"

namespace besedka {
namespace {

std::vector<std::string> BuildAbuseList() {
  static constexpr std::string_view kEntries[] = {
      "",  // line 0: never scanned
      "БЛЯ ",     "БЛЯ,",      "БЛЯ.",      "БЛЯ!",          "БЛЯ?",
      "БЛЯДИ",    "БЛЯДЬ",     "БОЛВАН",    "ВЫРОДКИ",       "ВЫРОДКОМ",
      "ВЫРОДКУ",  "ВЫРОДОК",   "ГАД ",      "ГАД,",          "ГАД.",
      "ГАД!",     "ГАДИН",     "ЖЕРТВА АБОРТА", "ЕБАТЬ",     "ЕБЛАН",
      "ЕБЛО",     "ДЕБИЛ",     "ДУРА",      "ДУРОЙ",         "ДУРОЧ",
      "ДУРЫ",     "МАНДА",     "МРАЗЬ",     "МУДАК",         "МУДИЛА",
      "МУДАЗВОН", "МУДОЗВОН",  "МУРЛО",     "НЕДОНОСК",      "НЕДОНОСОК",
      "НЕДОУМ",   "ПИЗД",      "ПИЗДЕЦ",    "ПРИДУРОК",      "СОТРУ",
      "СУКА",     "СУКИ",      "СУКУ",      "СУЧКА",         "СУЧКИ",
      "ТРАХАТЬ",  "ТРАХНУТАЯ", "ТРАХНУТЫЙ", "ТЫ ГАД?",       "ТЫ УПЫРЬ",
      "УЁБИЩЕ",   "УЁБИЩУ",    "УРОД",      "ХЕР ",          "ХЕР,",
      "ХЕР.",     "ХЕР!",      "ХЕР?",      "ХУИСОС",        "ХУЙ",
      "ЧУРК",
  };
  std::vector<std::string> lines;
  lines.reserve(std::size(kEntries));
  for (std::string_view entry : kEntries) lines.push_back(Utf8ToCp1251(entry));
  return lines;
}

std::vector<std::string> BuildFarewellList() {
  static constexpr std::string_view kFarewells[] = {
      "АЛОХА",       "ВСЁ ПОКА", "ДО ЗАВТРА", "ДО СВИДАНИЯ", "ДО СКОРОГО",
      "ДОСВИДАНИЕ",  "ЛАДНО, ПОКА", "НУ ДАВАЙ", "НУ ПОКА",   "ПОКА",
      "ПОКА-ПОКА",   "ПОКЕДОВА", "ПРОЩАЙ",
  };
  std::vector<std::string> lines;
  for (std::string_view ending : {"", ".", "!"}) {
    for (std::string_view farewell : kFarewells) {
      lines.push_back(Utf8ToCp1251(farewell) + std::string(ending));
    }
  }
  return lines;
}

}  // namespace

const std::vector<std::string>& AbuseList() {
  static const std::vector<std::string> lines = BuildAbuseList();
  return lines;
}

const std::vector<std::string>& FarewellList() {
  static const std::vector<std::string> lines = BuildFarewellList();
  return lines;
}

}  // namespace besedka

// The local date and time in the regional formats, for the log block, from
// Qt's locale data and the locale that LC_ALL, LC_TIME or LANG name.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <cstdlib>
#include <vector>

#include "text/cp1251.h"
#include "log/date_time_source.h"
#include "log/regional_format.h"

namespace besedka {
namespace {

// A piece of a Qt date/time format: a run of one pattern letter, or literal
// text (quoted text is kept with its quotes).
struct FormatToken {
  QString text;
  bool field = false;
  QChar letter() const { return field ? text.front() : QChar(); }
  bool blank() const { return !field && text.size() == 1 && text.front().isSpace(); }
};

std::vector<FormatToken> Tokenize(const QString& format) {
  std::vector<FormatToken> tokens;
  qsizetype i = 0;
  const qsizetype n = format.size();
  while (i < n) {
    const QChar c = format[i];
    qsizetype end = i + 1;
    bool field = false;
    if (c == u'\'') {
      // Up to the closing quote; "''" is a quote character, in or out of a
      // quoted part.
      while (end < n && format[end] != u'\'') ++end;
      if (end < n) ++end;
    } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
      while (end < n && format[end] == c) ++end;
      field = true;
    }
    tokens.push_back({format.mid(i, end - i), field});
    i = end;
  }
  return tokens;
}

// The long time format as the log writes it: no time zone, minutes and
// seconds of two digits, and, where asked, the hour without a leading zero.
QString LogTimeFormat(const QString& long_format, bool hour_without_zero) {
  std::vector<FormatToken> tokens = Tokenize(long_format);

  // The time zone goes, with the blanks before it (or after it, when it
  // opens the format), and the brackets it leaves empty.
  std::vector<FormatToken> kept;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].letter() != u't') {
      kept.push_back(tokens[i]);
      continue;
    }
    bool removed_before = false;
    while (!kept.empty() && kept.back().blank()) {
      kept.pop_back();
      removed_before = true;
    }
    if (!kept.empty() && kept.back().text == u"(" && i + 1 < tokens.size() &&
        tokens[i + 1].text == u")") {
      kept.pop_back();
      ++i;
      while (!kept.empty() && kept.back().blank()) kept.pop_back();
      removed_before = true;
    }
    if (!removed_before || kept.empty()) {
      while (i + 1 < tokens.size() && tokens[i + 1].blank()) ++i;
    }
  }
  while (!kept.empty() && kept.back().blank()) kept.pop_back();

  QString result;
  for (FormatToken& token : kept) {
    const QChar letter = token.letter();
    if ((letter == u'm' || letter == u's') && token.text.size() == 1) {
      token.text += letter;
    } else if ((letter == u'H' || letter == u'h') && token.text.size() == 2 &&
               hour_without_zero) {
      token.text.chop(1);
    }
    result += token.text;
  }
  return result;
}

// Russian regional settings write the hour without a leading zero
// ("9:05:07"), while Qt's locale data asks for two digits.
bool HourWithoutZero(const QLocale& locale) {
  return locale.language() == QLocale::Russian;
}

// Formatted text as Windows-1251: digits of other scripts become ASCII
// digits, invisible direction marks go, and blanks the code page lacks
// become plain blanks.
std::string ToLogText(const QString& text) {
  QString plain;
  plain.reserve(text.size());
  for (QChar c : text) {
    const int digit = c.digitValue();
    if (c.category() == QChar::Number_DecimalDigit && digit >= 0) {
      plain += QChar(u'0' + digit);
    } else if (c.category() == QChar::Other_Format) {
      continue;
    } else if (c.category() == QChar::Separator_Space && c != QChar(0xA0)) {
      plain += u' ';
    } else {
      plain += c;
    }
  }
  return Utf8ToCp1251(plain.toStdString());
}

QLocale NamedLocale(std::string_view name) {
  return QLocale(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

// The locale whose formats QLocale::system() reports for dates and times on
// Unix-like systems: the one named by LC_ALL, LC_TIME or LANG.
QLocale TimeLocale() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      std::string name(value);
      // "ru_RU.UTF-8@euro" names the locale ru_RU.
      name = name.substr(0, name.find_first_of(".@"));
      return NamedLocale(name);
    }
  }
  return QLocale::c();
}

class SystemDateTimeSource : public DateTimeSource {
 public:
  std::string ShortDate() override {
    const QLocale locale = QLocale::system();
    return ToLogText(locale.toString(QDate::currentDate(),
                                     locale.dateFormat(QLocale::ShortFormat)));
  }

  std::string LongTime() override {
    const QLocale locale = QLocale::system();
    const bool hour_without_zero = HourWithoutZero(TimeLocale());
    const QString format =
        LogTimeFormat(locale.timeFormat(QLocale::LongFormat), hour_without_zero);
    return ToLogText(locale.toString(QTime::currentTime(), format));
  }
};

}  // namespace

std::string FormatLogDate(int year, int month, int day,
                          std::string_view locale_name) {
  const QDate date(year, month, day);
  if (!date.isValid()) return {};
  const QLocale locale = NamedLocale(locale_name);
  return ToLogText(locale.toString(date, locale.dateFormat(QLocale::ShortFormat)));
}

std::string FormatLogTime(int hour, int minute, int second,
                          std::string_view locale_name) {
  const QTime time(hour, minute, second);
  if (!time.isValid()) return {};
  const QLocale locale = NamedLocale(locale_name);
  const QString format = LogTimeFormat(locale.timeFormat(QLocale::LongFormat),
                                       HourWithoutZero(locale));
  return ToLogText(locale.toString(time, format));
}

std::unique_ptr<DateTimeSource> MakeSystemDateTimeSource() {
  return std::make_unique<SystemDateTimeSource>();
}

}  // namespace besedka

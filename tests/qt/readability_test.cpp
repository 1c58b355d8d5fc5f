// The window read on any desktop: black and red lines that read under a
// light, a dark and a high-contrast theme, measured on the drawn pixels, and
// no text cut at the default font or at a large one. The build runs it once
// more at twice the scale.
#include <algorithm>
#include <cstdlib>
#include <string>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include "window/chat_colours.h"
#include "window_harness.h"

namespace besedka {
namespace {

using test_support::Harness;
using test_support::CrLfLines;
using test_support::W;

Rgb ToRgb(QRgb pixel) {
  return Rgb{static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
             static_cast<std::uint8_t>(qBlue(pixel))};
}
Rgb ToRgb(const QColor& colour) { return ToRgb(colour.rgb()); }

// The desktop's theme and font as they were before a test changed them, set
// back when the test ends.
class DesktopRestorer {
 public:
  ~DesktopRestorer() {
    QApplication::setPalette(palette_);
    QApplication::setFont(font_);
  }

 private:
  QPalette palette_ = QApplication::palette();
  QFont font_ = QApplication::font();
};

QPalette Palette(const char* window, const char* window_text, const char* base,
                 const char* text, const char* button, const char* button_text,
                 const char* highlight, const char* highlighted_text) {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(window));
  palette.setColor(QPalette::WindowText, QColor(window_text));
  palette.setColor(QPalette::Base, QColor(base));
  palette.setColor(QPalette::Text, QColor(text));
  palette.setColor(QPalette::Button, QColor(button));
  palette.setColor(QPalette::ButtonText, QColor(button_text));
  palette.setColor(QPalette::Highlight, QColor(highlight));
  palette.setColor(QPalette::HighlightedText, QColor(highlighted_text));
  return palette;
}

// The colours of a dark desktop theme ("darker" of the Qt configuration
// tool), and of a high-contrast one, white on black.
QPalette DarkPalette() {
  return Palette("#222020", "#ffffff", "#3d3d3d", "#ffffff", "#424245", "#ffffff", "#12608a",
                 "#f9f9f9");
}
QPalette HighContrastPalette() {
  return Palette("#000000", "#ffffff", "#000000", "#ffffff", "#000000", "#ffffff", "#00ffff",
                 "#000000");
}

// Whether two colours differ by no more than the smoothing of a letter's
// edge makes of one.
bool Near(Rgb a, Rgb b) {
  constexpr int kSmoothing = 32;
  return std::abs(a.red - b.red) <= kSmoothing && std::abs(a.green - b.green) <= kSmoothing &&
         std::abs(a.blue - b.blue) <= kSmoothing;
}

// What the chat view shows of one line: the pixel of its rows that stands
// out most from the background, as the eye finds the strokes of the letters.
struct DrawnLine {
  Rgb ink;
  double contrast = 0;
};

DrawnLine Measure(const QImage& image, const QRect& rows, Rgb background) {
  DrawnLine line{background, 1.0};
  for (int y = std::max(0, rows.top()); y <= std::min(image.height() - 1, rows.bottom()); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const Rgb pixel = ToRgb(image.pixel(x, y));
      const double contrast = ContrastRatio(pixel, background);
      if (contrast > line.contrast) line = {pixel, contrast};
    }
  }
  return line;
}

// Says a phrase, and measures the user's line and the reply on a grab of
// the chat view.
struct ChatMeasure {
  Rgb background;
  DrawnLine user;
  DrawnLine reply;
};

ChatMeasure SayAndMeasure(Harness& h) {
  h.InputLine()->setText(QStringLiteral("привет"));
  h.SayButton()->click();
  QTextEdit* chat = h.ChatView();
  const QImage image = chat->viewport()->grab().toImage();
  const double ratio = image.devicePixelRatio();
  // Below the last line nothing is drawn but the background.
  const Rgb background =
      ToRgb(image.pixel(image.width() / 2, image.height() - qRound(4 * ratio)));
  const auto rows = [&](const QTextBlock& block) {
    const QRectF logical = chat->document()->documentLayout()->blockBoundingRect(block);
    return QRect(0, qFloor(logical.top() * ratio), image.width(), qCeil(logical.height() * ratio));
  };
  const QTextBlock first = chat->document()->begin();
  return {background, Measure(image, rows(first), background),
          Measure(image, rows(first.next()), background)};
}

}  // namespace

class ReadabilityTest : public QObject {
  Q_OBJECT

 private slots:
  void chatLinesReadOnEveryTheme();
  void aThemeChangedWhileRunningIsFollowed();
  void noTextIsCutAtTheFont();
};

void ReadabilityTest::chatLinesReadOnEveryTheme() {
  const struct {
    const char* theme;
    QPalette palette;
    bool keeps_button_face;
  } kThemes[] = {
      {"light", QApplication::style()->standardPalette(), true},
      {"dark", DarkPalette(), false},
      {"high contrast", HighContrastPalette(), false},
  };
  for (const auto& theme : kThemes) {
    DesktopRestorer restorer;
    QApplication::setPalette(theme.palette);
    Harness h;
    h.Show();
    const QColor button_face = theme.palette.color(QPalette::Button);
    const Rgb chat_base = ToRgb(h.ChatView()->palette().color(QPalette::Base));
    QVERIFY2((chat_base == ToRgb(button_face)) == theme.keeps_button_face, theme.theme);
    QVERIFY2(ContrastRatio(chat_base, ColourOf(Speaker::kUser)) >= kLeastChatContrast,
             theme.theme);
    QVERIFY2(ContrastRatio(chat_base, ColourOf(Speaker::kProgram)) >= kLeastChatContrast,
             theme.theme);

    // On the pixels: the background the palette says, the user's strokes
    // black and the reply's red (smoothed edges aside), each standing out at
    // least 3 to 1.
    const ChatMeasure drawn = SayAndMeasure(h);
    QVERIFY2(drawn.background == chat_base, theme.theme);
    QVERIFY2(Near(drawn.user.ink, ColourOf(Speaker::kUser)), theme.theme);
    QVERIFY2(Near(drawn.reply.ink, ColourOf(Speaker::kProgram)), theme.theme);
    QVERIFY2(drawn.user.contrast >= kLeastChatContrast, theme.theme);
    QVERIFY2(drawn.reply.contrast >= kLeastChatContrast, theme.theme);
    qInfo("%s: black %.2f, red %.2f to 1", theme.theme, drawn.user.contrast,
          drawn.reply.contrast);

    // The input line follows the theme, and its text reads on it.
    const QPalette input = h.InputLine()->palette();
    QVERIFY2(input.color(QPalette::Base) == button_face, theme.theme);
    QVERIFY2(ContrastRatio(ToRgb(input.color(QPalette::Text)),
                           ToRgb(input.color(QPalette::Base))) >= 4.5,
             theme.theme);
  }
}

void ReadabilityTest::aThemeChangedWhileRunningIsFollowed() {
  const QPalette light = QApplication::style()->standardPalette();
  DesktopRestorer restorer;
  QApplication::setPalette(light);
  Harness h;
  h.Show();
  // The change reaches the window through its events, as from the desktop.
  QApplication::setPalette(DarkPalette());
  QTRY_COMPARE(ToRgb(h.ChatView()->palette().color(QPalette::Base)), kLightButtonFace);
  QTRY_COMPARE(h.InputLine()->palette().color(QPalette::Base),
               DarkPalette().color(QPalette::Button));
  QApplication::setPalette(light);
  QTRY_COMPARE(h.ChatView()->palette().color(QPalette::Base), light.color(QPalette::Button));
  QTRY_COMPARE(h.InputLine()->palette().color(QPalette::Text), light.color(QPalette::ButtonText));
}

void ReadabilityTest::noTextIsCutAtTheFont() {
  QFont large = QApplication::font();
  large.setPointSizeF(16);
  const struct {
    const char* font;
    QFont desktop;
    bool designed_size;
    bool set_while_running;
  } kFonts[] = {
      {"default", QApplication::font(), true, false},
      {"16 points", large, false, false},
      {"16 points, set while the window is open", large, false, true},
  };
  // A base that has learned ten thousand phrases: the longest count text.
  std::string words = CrLfLines(W({"СЛОВА"}));
  for (int i = 0; i < 10000; ++i) words += CrLfLines(W({"КЛЮЧ" + std::to_string(i) + "^Да.;"}));

  for (const auto& font : kFonts) {
    DesktopRestorer restorer;
    if (!font.set_while_running) QApplication::setFont(font.desktop);
    Harness h;
    h.files.Remove("Base\\Words.Dat");
    MainWindow& window = h.Create();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (font.set_while_running) {
      QApplication::setFont(font.desktop);
      // The change reaches the window through its events, as from the desktop.
      QTRY_VERIFY(h.ChatView()->fontInfo().pixelSize() > 11);
    }
    auto* status = h.Child<QStatusBar>("StatusBar");
    auto* loading = h.Child<QLabel>("LoadingPanel");
    auto* count = h.Child<QLabel>("LearnedCountPanel");

    const auto expect_whole = [&](const char* step) {
      // As the user sees it: once the window has laid out the new texts.
      QApplication::processEvents();
      const QString where = QStringLiteral("%1, %2").arg(font.font, step);
      const auto check = [&](bool ok, const char* what) {
        if (!ok) QFAIL(qPrintable(where + QStringLiteral(": ") + what));
      };
      for (QLabel* panel : {loading, count}) {
        const QFontMetrics metrics(panel->font());
        const QRect room = panel->contentsRect();
        check(metrics.horizontalAdvance(panel->text()) + panel->indent() <= room.width(),
              "a panel's text is cut at its end");
        check(metrics.height() <= room.height(), "a panel's text is cut at top or bottom");
        check(status->rect().contains(panel->geometry()), "a panel leaves the status bar");
      }
      check(loading->width() >= 150 && count->width() >= 50, "a panel below its width");
      check(window.rect().contains(status->geometry()), "the status bar leaves the window");

      const QFontMetrics input(h.InputLine()->font());
      const int frame = h.InputLine()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
      check(input.height() + 2 * frame <= h.InputLine()->height(), "the input line is too low");
      const QFontMetrics button(h.SayButton()->font());
      check(button.horizontalAdvance(h.SayButton()->text()) + 4 <= h.SayButton()->width() &&
                button.height() + 2 <= h.SayButton()->height(),
            "the button's caption is cut");
      const QRect input_frame(QPoint(0, 0), h.Child<QWidget>("InputFrame")->size());
      check(input_frame.contains(h.InputLine()->geometry()) &&
                input_frame.contains(h.SayButton()->geometry()),
            "a control leaves its frame");
      const QRect client(QPoint(0, 0), window.centralWidget()->size());
      for (QWidget* control : {static_cast<QWidget*>(h.ChatView()),
                               static_cast<QWidget*>(h.InputLine()),
                               static_cast<QWidget*>(h.SayButton())}) {
        const QRect place(control->mapTo(window.centralWidget(), QPoint(0, 0)), control->size());
        check(client.contains(place), "a control is hidden under the window's edge or the status bar");
      }
    };

    // Loading: it fails, the waiting text stays; then it succeeds.
    QTRY_VERIFY(!h.errors.messages.isEmpty());
    QCOMPARE(h.Panel("LoadingPanel"), QStringLiteral("Идёт загрузка подождите..."));
    expect_whole("loading");
    h.files.Put("Base\\Words.Dat", words);
    window.Model().OnLoadingTick();
    QCOMPARE(h.Panel("LearnedCountPanel"),
             QStringLiteral("Загружено фраз выученных программой: 10000"));
    expect_whole("loaded");
    qInfo("%s: panels %d and %d wide, status bar %d high, frame %dx%d", font.font,
          loading->width(), count->width(), status->height(), window.frameGeometry().width(),
          window.frameGeometry().height());

    if (font.designed_size) {
      QCOMPARE(window.frameGeometry().size(), QSize(569, 407));
      QCOMPARE(h.ChatView()->fontInfo().pixelSize(), 11);
    } else {
      // A larger font makes the window's text larger too, and the window.
      QVERIFY(h.ChatView()->fontInfo().pixelSize() > 11);
      QVERIFY(window.frameGeometry().width() > 569 && window.frameGeometry().height() > 407);
    }
  }
}

}  // namespace besedka

QTEST_MAIN(besedka::ReadabilityTest)
#include "readability_test.moc"

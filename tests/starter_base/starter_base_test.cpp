// The starter phrase base as it ships in data/Base, run through the real
// engine: which key answers what a new user says in the first minutes, that
// ordinary phrases still reach the general answer and are learned, that every
// farewell gets a goodbye, and the shape of the files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp1251.h"
#include "base/line_store.h"
#include "engine/dialogue.h"
#include "engine/fixed_lists.h"
#include "engine/key_line.h"
#include "engine/normalize.h"
#include "fixed_date_time.h"
#include "memory_file_system.h"
#include "scripted_random.h"

namespace besedka::starter_base_test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;  // name in Base -> content

constexpr std::string_view kWords = "Words.Dat";
constexpr std::string_view kLog = "Log.Tovrel";
// The lists a reply is drawn from whole: any of their lines can be shown.
constexpr std::string_view kLists[] = {"W1.Dat",     "W2.Dat",        "Pause.Dat",
                                       "Povtor.Dat", "BigString.Dat", "X.Dat"};

std::optional<std::string> ReadStarterFile(std::string_view name) {
  std::ifstream in(fs::path(BESEDKA_SOURCE_DIR) / "data" / "Base" / std::string(name),
                   std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of data/Base, byte for byte; a missing one is left out.
const Files& StarterFiles() {
  static const Files files = [] {
    Files read;
    for (std::string_view name : kLists) {
      if (auto content = ReadStarterFile(name)) read.emplace(name, *content);
    }
    for (std::string_view name : {kWords, kLog}) {
      if (auto content = ReadStarterFile(name)) read.emplace(name, *content);
    }
    return read;
  }();
  return files;
}

// The lines of a starter file as the program's line store reads them.
Lines StoreLines(std::string_view name) {
  test_support::MemoryFileSystem memory;
  const auto found = StarterFiles().find(std::string(name));
  if (found != StarterFiles().end()) memory.Put(name, found->second);
  LineStore store(&memory);
  try {
    store.LoadFromFile(name);
  } catch (const StoreError& error) {
    ADD_FAILURE() << name << ": " << error.what();
  }
  return store.Lines();
}

const Lines& KnowledgeLines() {
  static const Lines lines = StoreLines(kWords);
  return lines;
}

std::string Key(const std::string& line) {
  const std::int32_t caret = CaretIndex(line);
  return caret < 0 ? std::string() : line.substr(0, static_cast<std::size_t>(caret));
}

// The replies of a key line: every text closed by a ";" after the caret.
Lines Replies(const std::string& line) {
  Lines replies;
  const std::int32_t caret = CaretIndex(line);
  if (caret < 0) return replies;
  std::size_t start = static_cast<std::size_t>(caret) + 1;
  for (std::size_t end; (end = line.find(';', start)) != std::string::npos; start = end + 1) {
    replies.push_back(line.substr(start, end - start));
  }
  return replies;
}

// The replies, in UTF-8, of the line whose key is key (UTF-8); none when no
// line has it.
Lines RepliesOfKey(std::string_view key) {
  Lines replies;
  for (std::size_t i = 1; i < KnowledgeLines().size(); ++i) {
    if (!KeyEquals(KnowledgeLines()[i], Utf8ToCp1251(key))) continue;
    for (const std::string& reply : Replies(KnowledgeLines()[i])) {
      replies.push_back(Cp1251ToUtf8(reply));
    }
    break;
  }
  return replies;
}

// The starter base with every reply of a key line replaced by the key itself:
// the same keys in the same order, so the engine picks the same line, and the
// reply it shows names that line.
const Files& KeyNamingFiles() {
  static const Files files = [] {
    Files tagged = StarterFiles();
    std::string words;
    for (std::size_t i = 0; i < KnowledgeLines().size(); ++i) {
      const std::string& line = KnowledgeLines()[i];
      const std::int32_t caret = CaretIndex(line);
      const bool has_replies = caret >= 0 && static_cast<std::size_t>(caret) + 1 < line.size();
      words += (i > 0 && has_replies ? Key(line) + "^" + Key(line) + ";" : line) + "\r\n";
    }
    tagged[std::string(kWords)] = words;
    return tagged;
  }();
  return files;
}

// A new user's conversation: a copy of a base in memory and the engine over
// it. No draw is scripted, so each draw gives 0: the first reply of a line,
// and the die's face 1 (no phrase here is long enough for it to matter).
class Conversation {
 public:
  explicit Conversation(const Files& files) {
    memory_.SetPieceSize(4096);
    for (const auto& [name, content] : files) memory_.Put("Base\\" + name, content);
  }

  // The phrase as typed, in UTF-8.
  SayOutcome Say(std::string_view utf8) { return SayBytes(Utf8ToCp1251(utf8)); }

  SayOutcome SayBytes(const std::string& cp1251) {
    SayOutcome outcome = dialogue_.Say(cp1251);
    EXPECT_TRUE(outcome.completed) << outcome.error;
    return outcome;
  }

  // The reply shown last, in UTF-8.
  std::string LastReply() const {
    return Cp1251ToUtf8(dialogue_.Chat().Get(dialogue_.Chat().Count() - 1));
  }

  // The lines of a file of its base, in UTF-8.
  Lines FileLines(std::string_view name) {
    LineStore store(&memory_);
    store.LoadFromFile("Base\\" + std::string(name));
    Lines lines;
    for (const std::string& line : store.Lines()) lines.push_back(Cp1251ToUtf8(line));
    return lines;
  }

 private:
  test_support::MemoryFileSystem memory_;
  test_support::ScriptedRandom random_;
  test_support::FixedDateTime clock_;
  Dialogue dialogue_{memory_, random_, clock_};
};

// ---------------------------------------------------------------------------
// What people say first, as they type it, and the key that must answer it.

struct Opener {
  std::string_view typed;
  std::string_view key;
};

constexpr Opener kOpeners[] = {
    // Greetings.
    {"привет", "ПРИВЕТ"},
    {"приветик", "ПРИВЕТ"},
    {"привет, как дела?", "КАК ДЕЛА"},
    {"привет как дела", "КАК ДЕЛА"},
    {"здравствуй", "ЗДРА"},
    {"здравствуйте", "ЗДРА"},
    {"здраствуйте", "ЗДРА"},
    {"здрасте", "ЗДРА"},
    {"добрый день", "ДОБРЫЙ ДЕНЬ"},
    {"доброе утро", "ДОБРОЕ УТРО"},
    {"добрый вечер", "ДОБРЫЙ ВЕЧЕР"},
    {"доброй ночи", "ДОБРОЙ НОЧИ"},
    {"давно не виделись", "ДАВНО НЕ ВИДЕЛИСЬ"},
    {"я вернулся", "Я ВЕРНУЛ"},
    {"салют", "САЛЮТ"},
    // Goodbyes.
    {"пока", "ПОКА"},
    {"пока!", "ПОКА"},
    {"ну пока", "ПОКА"},
    {"пока-пока", "ПОКА"},
    {"всё пока", "ПОКА"},
    {"до свидания", "ДО СВИДАНИЯ"},
    {"досвидания", "ДОСВИДАН"},
    {"до завтра", "ДО ЗАВТРА"},
    {"до скорого", "ДО СКОРОГО"},
    {"до встречи", "ДО ВСТРЕЧИ"},
    {"ладно, пока", "ПОКА"},
    {"ну давай", "НУ ДАВАЙ"},
    {"покедова", "ПОКЕДОВА"},
    {"прощай", "ПРОЩАЙ"},
    {"алоха!", "АЛОХА"},
    {"спокойной ночи", "СПОКОЙНОЙ НОЧИ"},
    {"мне пора", "МНЕ ПОРА"},
    {"я ухожу", "УХОЖУ"},
    // How are you.
    {"как дела", "КАК ДЕЛА"},
    {"как ты", "КАК ТЫ"},
    {"как ты?", "КАК ТЫ"},
    {"как поживаешь", "ПОЖИВАЕШЬ"},
    {"как настроение", "НАСТРОЕНИ"},
    {"как жизнь", "КАК ЖИЗНЬ"},
    {"как сама?", "КАК САМ"},
    {"что нового", "ЧТО НОВОГО"},
    {"как твои дела", "ТВОИ ДЕЛА"},
    {"как у тебя дела?", "ТЕБЯ ДЕЛА"},
    {"а у тебя?", "А У ТЕБЯ?"},
    {"а ты?", "А ТЫ?"},
    {"а ты как?", "ТЫ КАК"},
    {"у меня все хорошо", "ХОРОШО"},
    {"у меня всё отлично", "ОТЛИЧНО"},
    {"нормально", "НОРМ"},
    {"норм", "НОРМ"},
    {"хорошо", "ХОРОШО"},
    {"плохо", "ПЛОХО"},
    {"так себе", "ТАК СЕБЕ"},
    {"не очень", "НЕ ОЧЕНЬ"},
    {"неплохо", "НЕПЛОХО"},
    {"потихоньку", "ПОТИХОНЬКУ"},
    // Name.
    {"как тебя зовут", "ТЕБЯ ЗОВУТ"},
    {"тебя как зовут", "ТЕБЯ КАК ЗОВУТ"},
    {"как твое имя", "ТВОЕ ИМЯ"},
    {"как твоё имя?", "ТВОЁ ИМЯ"},
    {"меня зовут оля", "МЕНЯ ЗОВУТ"},
    {"мое имя дима", "МОЕ ИМЯ"},
    {"красивое имя", "КРАСИВОЕ ИМЯ"},
    {"почему тебя так зовут", "ТАК ЗОВУТ"},
    {"приятно познакомиться", "ПРИЯТНО ПОЗНАКОМ"},
    {"давай познакомимся", "ПОЗНАКОМ"},
    {"беседка", "БЕСЕДК"},
    // Age, birthday.
    {"сколько тебе лет", "ТЕБЕ ЛЕТ"},
    {"тебе сколько лет", "ТЕБЕ СКОЛЬКО"},
    {"какой у тебя возраст", "ВОЗРАСТ"},
    {"когда у тебя день рождения", "ТЕБЯ ДЕНЬ РОЖДЕНИЯ"},
    {"у меня сегодня день рождения", "РОЖДЕНИ"},
    {"с днем рождения", "С ДНЕМ"},
    // Where it lives, where from.
    {"где ты живешь", "ЖИВЕШЬ"},
    {"где ты живёшь?", "ЖИВЁШЬ"},
    {"ты где живешь", "ЖИВЕШЬ"},
    {"откуда ты", "ОТКУДА ТЫ"},
    {"ты откуда", "ТЫ ОТКУДА"},
    {"из какого ты города", "ГОРОД"},
    {"я живу в питере", "Я ЖИВУ В"},
    {"где ты", "ГДЕ ТЫ"},
    // What it is.
    {"кто ты", "КТО ТЫ"},
    {"ты кто", "ТЫ КТО"},
    {"что ты такое", "ЧТО ТЫ ТАКОЕ"},
    {"ты робот", "РОБОТ"},
    {"ты бот?", "ТЫ БОТ"},
    {"ты человек?", "ТЫ ЧЕЛОВЕК"},
    {"ты живая?", "ТЫ ЖИВ"},
    {"ты девочка или мальчик", "ТЫ ДЕВ"},
    {"ты парень или девушка", "ТЫ ПАРЕН"},
    {"ты искусственный интеллект?", "ИНТЕЛЛЕКТ"},
    {"кто тебя создал", "КТО ТЕБЯ"},
    {"кто тебя сделал", "КТО ТЕБЯ"},
    {"расскажи о себе", "О СЕБЕ"},
    {"расскажи про себя", "ПРО СЕБЯ"},
    {"ты настоящая?", "ТЫ НАСТОЯЩ"},
    // What it can do.
    {"что ты умеешь", "ЧТО ТЫ УМЕЕШЬ"},
    {"что ты можешь", "ЧТО ТЫ МОЖЕШЬ"},
    {"ты умеешь думать", "ТЫ УМЕЕШЬ"},
    {"как ты учишься", "КАК ТЫ УЧИШЬСЯ"},
    {"ты меня понимаешь", "ТЫ МЕНЯ ПОНИМАЕШЬ"},
    {"ты меня слышишь?", "СЛЫШИШЬ"},
    {"ты здесь", "ТЫ ЗДЕСЬ"},
    {"что делаешь", "ДЕЛАЕШЬ"},
    {"чем занимаешься", "ЧЕМ ЗАНИМАЕШЬСЯ"},
    // Music.
    {"какую музыку ты любишь", "МУЗЫК"},
    {"что ты слушаешь", "СЛУШАЕШЬ"},
    {"я люблю музыку", "МУЗЫК"},
    {"какая твоя любимая песня", "ПЕСН"},
    {"спой песенку", "ПЕСЕН"},
    // Films.
    {"какой твой любимый фильм", "ФИЛЬМ"},
    {"я люблю мультики", "МУЛЬТ"},
    {"какие сериалы ты смотришь", "СЕРИАЛ"},
    // Books.
    {"ты любишь читать", " ЧИТА"},
    {"какие книги ты читаешь", "КНИГ"},
    {"я читаю книгу", "КНИГ"},
    {"что почитать", "ПОЧИТА"},
    // Food.
    {"что ты любишь есть", "ЛЮБИШЬ ЕСТЬ"},
    {"я хочу есть", "ХОЧУ ЕСТЬ"},
    {"я голодный", "ГОЛОД"},
    {"твоя любимая еда", "ЛЮБИМАЯ ЕДА"},
    {"я люблю пиццу", "ПИЦЦ"},
    {"чай или кофе", "ИЛИ КОФЕ"},
    {"что ты ела на завтрак", "ЗАВТРАК"},
    {"я поел", "ПОЕЛ"},
    {"я люблю мороженое", "МОРОЖЕН"},
    // Colours.
    {"какой твой любимый цвет", "ЛЮБИМЫЙ ЦВЕТ"},
    {"какой цвет ты любишь", "КАКОЙ ЦВЕТ"},
    {"мой любимый цвет синий", "МОЙ ЛЮБИМЫЙ ЦВЕТ"},
    // Animals.
    {"у меня есть кошка", "КОШК"},
    {"у меня есть собака", "СОБАК"},
    {"у меня кот", "МЕНЯ КОТ"},
    {"ты любишь кошек?", "КОШЕК"},
    {"ты любишь животных", "ЖИВОТН"},
    {"у меня есть хомяк", "ХОМЯ"},
    // Feelings.
    {"мне скучно", "СКУЧН"},
    {"скучно", "СКУЧН"},
    {"мне грустно", "ГРУСТ"},
    {"я устал", "УСТАЛ"},
    {"мне весело", "ВЕСЕЛО"},
    {"я счастлива", "СЧАСТЛИВ"},
    {"у меня хорошее настроение", "ХОРОШЕЕ НАСТР"},
    {"у меня плохое настроение", "ПЛОХОЕ НАСТР"},
    {"мне одиноко", "ОДИНОК"},
    {"я злюсь", "ЗЛЮСЬ"},
    {"мне страшно", "СТРАШН"},
    {"я заболела", "ЗАБОЛЕ"},
    {"я скучала", "СКУЧА"},
    // Weather.
    {"какая погода", "ПОГОД"},
    {"на улице дождь", "ДОЖД"},
    {"идет снег", "СНЕГ"},
    {"холодно", "ХОЛОД"},
    {"жарко", "ЖАРК"},
    {"на улице прохладно", "ПРОХЛАДН"},
    {"солнце светит", "СОЛН"},
    {"я люблю зиму", "ЗИМ"},
    {"скорей бы лето", "ЛЕТО"},
    // Time and day.
    {"который час", "КОТОРЫЙ ЧАС"},
    {"сколько времени", "СКОЛЬКО ВРЕМЕНИ"},
    {"какой сегодня день", "КАКОЙ СЕГОДНЯ"},
    {"какое сегодня число", "КАКОЕ СЕГОДНЯ"},
    {"сегодня пятница", "ПЯТНИЦ"},
    {"ура выходные", "ВЫХОДН"},
    {"уже поздно", "ПОЗДНО"},
    // Sleep.
    {"я хочу спать", "СПАТЬ"},
    {"пора спать", "СПАТЬ"},
    {"ты спишь?", "СПИШЬ"},
    {"я не выспался", "НЕ ВЫСПАЛ"},
    {"я только проснулась", "ПРОСНУЛ"},
    // Friends.
    {"давай дружить", "ДРУЖ"},
    {"ты мой друг", "ТЫ МОЙ ДРУГ"},
    {"у тебя есть друзья?", "ТЕБЯ ЕСТЬ ДРУЗ"},
    {"у меня нет друзей", "НЕТ ДРУЗЕЙ"},
    {"я гуляла с друзьями", "ДРУЗ"},
    {"моя подруга", "ПОДРУГ"},
    // Family.
    {"у меня есть брат", " БРАТ"},
    {"у меня есть сестра", "СЕСТР"},
    {"моя мама", "МАМ"},
    {"мой папа", "ПАПА"},
    {"у тебя есть мама?", "ТЕБЯ ЕСТЬ"},
    {"у меня большая семья", "СЕМЬЯ"},
    // Work and school.
    {"я работаю", "РАБОТ"},
    {"я на работе", "РАБОТ"},
    {"я пришла с работы", "С РАБОТЫ"},
    {"ты работаешь?", "ТЫ РАБОТАЕШЬ"},
    {"я учусь в школе", "ШКОЛ"},
    {"я в 5 классе", "КЛАССЕ"},
    {"у меня много уроков", "УРОК"},
    {"завтра контрольная", "КОНТРОЛЬН"},
    {"у меня экзамен", "ЭКЗАМЕН"},
    {"я студент", "СТУДЕНТ"},
    {"я получила пятерку", "ПЯТЕРК"},
    // Jokes and riddles.
    {"расскажи анекдот", "АНЕКДОТ"},
    {"расскажи шутку", "ШУТК"},
    {"пошути", "ПОШУТИ"},
    {"рассмеши меня", "РАССМЕШИ"},
    {"ахахах", "ХАХ"},
    {"ха-ха", "ХА-ХА"},
    {"смешно", "СМЕШН"},
    {"не смешно", "НЕ СМЕШНО"},
    {"загадай загадку", "ЗАГАД"},
    {"я загадаю тебе загадку", "Я ЗАГАДАЮ"},
    {"сдаюсь", "СДАЮСЬ"},
    // Arithmetic.
    {"сколько будет 2+2", "2+2"},
    {"сколько будет дважды два", "ДВАЖДЫ ДВА"},
    {"сколько будет 5+3", "СКОЛЬКО БУДЕТ"},
    {"ты умеешь считать?", "СЧИТАТЬ"},
    {"реши пример", "РЕШИ ПРИМЕР"},
    // Compliments.
    {"ты молодец", "МОЛОДЕЦ"},
    {"ты умная", "ТЫ УМН"},
    {"ты классная", "ТЫ КЛАСС"},
    {"ты хорошая", "ТЫ ХОРОШ"},
    {"ты милая", "ТЫ МИЛ"},
    {"ты красивая", "ТЫ КРАСИВ"},
    {"ты лучшая", "ТЫ ЛУЧШ"},
    {"ты мне нравишься", "МНЕ НРАВИШЬСЯ"},
    {"я тебя люблю", "ТЕБЯ ЛЮБЛЮ"},
    {"спасибо", "СПАСИБО"},
    {"умница", "УМНИЦ"},
    {"круто", "КРУТО"},
    {"класс", "КЛАСС"},
    // Insults taken well.
    {"ты глупая", "ТЫ ГЛУП"},
    {"ты тупая", "ТЫ ТУП"},
    {"ты скучная", "ТЫ СКУЧН"},
    {"ты странная", "ТЫ СТРАНН"},
    {"ты бесишь", "БЕСИШЬ"},
    {"ты надоела", "НАДОЕЛ"},
    {"отстань", "ОТСТАНЬ"},
    {"заткнись", "ЗАТКНИСЬ"},
    {"ты ничего не понимаешь", "НЕ ПОНИМАЕШЬ"},
    {"ты мне не нравишься", "МНЕ НЕ НРАВИШЬСЯ"},
    {"идиот", "ИДИОТ"},
    // Short answers.
    {"неа", "НЕА"},
    {"почему", "ПОЧЕМУ"},
    {"зачем", "ЗАЧЕМ"},
    {"не знаю", "НЕ ЗНАЮ"},
    {"незнаю", "НЕЗНАЮ"},
    {"ну и ладно", "НУ И ЛАДНО"},
    {"ладно", "ЛАДНО"},
    {"конечно", "КОНЕЧНО"},
    {"ясно", "ЯСНО"},
    {"понятно", "ПОНЯТНО"},
    {"окей", "ОКЕЙ"},
    {"может быть", "МОЖЕТ БЫТЬ"},
    {"наверное", "НАВЕРН"},
    {"серьезно?", "СЕРЬЕЗНО"},
    {"правда?", "ПРАВДА?"},
    {"давай", "ДАВАЙ"},
    {"извини", "ИЗВИНИ"},
    {"поговорим?", "ПОГОВОРИ"},
    {"о чем поговорим", "ПОГОВОРИ"},
    // Phrases that hold other keys' letters.
    {"покажи свою фотку", "ПОКАЖ"},
    {"мне показалось, что ты грустишь", "ГРУСТ"},
    {"я пока не знаю", "НЕ ЗНАЮ"},
    {"пока что всё хорошо", "ПОКА ЧТО"},
    {"мне не смешно", "МНЕ НЕ СМЕШНО"},
    {"мне не понятно", "МНЕ НЕ ПОНЯТНО"},
    {"я не хочу спать", "НЕ ХОЧУ СПАТЬ"},
};

// Each phrase, said after the greeting if one is given, is answered by its key:
// the key-naming base names the line, and the shipped file answers with one of
// its replies.
template <std::size_t N>
void ExpectEachAnsweredByItsKey(const Opener (&table)[N], std::string_view greeting) {
  for (const Opener& opener : table) {
    SCOPED_TRACE(opener.typed);
    Conversation named(KeyNamingFiles());
    if (!greeting.empty()) named.Say(greeting);
    named.Say(opener.typed);
    EXPECT_EQ(named.LastReply(), opener.key);

    Conversation shipped(StarterFiles());
    if (!greeting.empty()) shipped.Say(greeting);
    shipped.Say(opener.typed);
    EXPECT_THAT(RepliesOfKey(opener.key), Contains(shipped.LastReply()));
  }
}

TEST(StarterBaseTest, EachOpenerIsAnsweredByItsOwnKey) { ExpectEachAnsweredByItsKey(kOpeners, ""); }

// ---------------------------------------------------------------------------
// What people say next, once greeted: where they are from, their age, the big
// questions, whether it knows them, and goodbyes past the farewell list. The
// keys are written from this table; the held-out set below only measures them.
// Words that begin with the letters of a key have their own key before it
// (я изучаю, я избегаю before я из; богатый before в бога; любоваться
// before любовь; неудача before удачи; не забывай before бывай).

constexpr Opener kFollowUps[] = {
    // Where they are from.
    {"я из москвы", "Я ИЗ"},
    {"а я из деревни под тулой", "Я ИЗ"},
    {"я родом из сибири", "РОДОМ ИЗ"},
    {"я издалека", "Я ИЗДАЛЕК"},
    {"ты из какой страны?", "КАКОЙ СТРАНЫ"},
    {"ты русская?", "ТЫ РУССК"},
    {"кто такая беседка?", "КТО ТАКАЯ"},
    {"ты компьютер?", "ТЫ КОМПЬЮТЕР"},
    {"с кем я говорю?", "С КЕМ Я ГОВОРЮ"},
    {"как тебя звать", "ТЕБЯ ЗВАТЬ"},
    {"ты издеваешься?", "ТЫ ИЗДЕВ"},
    {"а в какой стране?", "КАКОЙ СТРАНЕ"},
    {"я из-за погоды дома сижу", "Я ИЗ-"},
    {"я изучаю английский", "Я ИЗУЧ"},
    {"я извиняюсь", "Я ИЗВИН"},
    {"я измучилась с этим ремонтом", "Я ИЗМУЧ"},
    {"я изменилась", "Я ИЗМЕН"},
    {"я изредка рисую", "Я ИЗР"},
    {"я избегаю шумных компаний", "Я ИЗБ"},
    {"я изо всех сил стараюсь", "Я ИЗО"},
    // Age: asked, and told.
    {"лет тебе много?", "ЛЕТ ТЕБЕ"},
    {"сколько тебе годиков", "ГОДИК"},
    {"ты взрослый или ребёнок?", "ТЫ ВЗРОСЛ"},
    {"ты молодая или не очень?", "ТЫ МОЛОДАЯ"},
    {"ты маленькая ещё?", "ТЫ МАЛЕНЬК"},
    {"где ты родилась", "ТЫ РОДИЛАСЬ"},
    {"ты ребенок?", "ТЫ РЕБЕН"},
    {"ты старше меня?", "ТЫ СТАРШЕ"},
    {"в каком году тебя сделали", "ТЕБЯ СДЕЛАЛИ"},
    {"сколько тебе исполнилось", "ТЕБЕ ИСПОЛНИЛОСЬ"},
    {"какого ты года?", "КАКОГО ТЫ ГОДА"},
    {"я на пенсии", "ПЕНСИ"},
    {"мне внук поставил эту программу", "ВНУК"},
    {"я родилась в 1985 году", "Я РОДИЛАСЬ В 1"},
    {"я родился в деревне", "Я РОДИЛСЯ В"},
    {"когда ты появилась на свет", "ТЫ ПОЯВИЛАСЬ"},
    {"мне 9 лет", "МНЕ 9"},
    {"мне 27", "МНЕ 2"},
    {"мне уже 60", "МНЕ УЖЕ 6"},
    {"а мне тридцать лет", "МНЕ ТРИДЦАТЬ"},
    {"мне семнадцать", "МНЕ СЕМНАДЦАТЬ"},
    {"ей уже двадцать лет", "ДЦАТЬ ЛЕТ"},
    {"мне пятьдесят лет", "МНЕ ПЯТЬ"},
    {"папе шестьдесят лет", "ДЕСЯТ ЛЕТ"},
    {"мне одиноко", "ОДИНОК"},
    {"через месяц будет сорок лет", "СОРОК ЛЕТ"},
    {"двадцать лет назад тут был лес", "ЛЕТ НАЗАД"},
    // The big questions.
    {"я не хочу жить", "НЕ ХОЧУ ЖИТЬ"},
    {"что-то жить не хочется", "ЖИТЬ НЕ ХОЧ"},
    {"а в чем смысл всего этого", "В ЧЕМ СМЫСЛ"},
    {"какой смысл жизни", "СМЫСЛ ЖИЗН"},
    {"зачем жить", "ЗАЧЕМ ЖИ"},
    {"и стоит ли вообще жить", "ВООБЩЕ ЖИТЬ"},
    {"ради чего мы живем", "ЧЕГО МЫ ЖИВ"},
    {"и что же такое жизнь", "ТАКОЕ ЖИЗНЬ"},
    {"веришь ли ты в бога", "В БОГА"},
    {"есть ли бог", "ЛИ БОГ"},
    {"существует ли бог на самом деле", "ЛИ БОГ"},
    {"бог существует?", "БОГ СУЩЕСТВ"},
    {"ты молишься?", "МОЛИШЬСЯ"},
    {"ты православная?", "ПРАВОСЛАВ"},
    {"ради чего стоит жить", "СТОИТ ЖИТЬ"},
    {"жизнь - это что?", "ЖИЗНЬ - ЭТО"},
    {"что такое душа", "ТАКОЕ ДУША"},
    {"ты любила когда-нибудь?", "ТЫ ЛЮБИЛА"},
    {"у тебя есть душа?", "ЕСТЬ ДУША"},
    {"расскажи о боге", "О БОГЕ"},
    {"я верующий", "ВЕРУЮЩ"},
    {"какая у тебя религия", "РЕЛИГИ"},
    {"я хочу стать богатым", "БОГАТ"},
    {"что же такое любовь", "ТАКОЕ ЛЮБОВ"},
    {"я не верю в любовь", "В ЛЮБОВЬ"},
    {"ты веришь в чудеса?", "ВЕРИШЬ В"},
    {"ты мне веришь?", "МНЕ ВЕРИШЬ"},
    {"ты не поверишь, что случилось", "ПОВЕРИШЬ"},
    {"любовь бывает с первого взгляда?", "ЛЮБОВ"},
    {"я любовалась закатом", "ЛЮБОВА"},
    {"люблю любоваться морем", "ЛЮБОВА"},
    {"ты любишь меня?", "ЛЮБИШЬ МЕНЯ"},
    {"а ты умеешь любить", "УМЕЕШЬ ЛЮБИТЬ"},
    {"ты влюблена?", "ТЫ ВЛЮБ"},
    {"ты бываешь счастливой?", "СЧАСТЛИВОЙ"},
    {"я такая несчастливая", "НЕСЧАСТ"},
    {"а ты счастливая?", "ТЫ СЧАСТЛИВ"},
    {"счастливого нового года!", "СЧАСТЛИВОГО НОВОГО"},
    {"ты можешь чувствовать?", "ЧУВСТВОВАТЬ"},
    {"что будет после смерти", "ПОСЛЕ СМЕРТИ"},
    {"я боюсь смерти", "СМЕРТ"},
    {"страшно умереть", "УМЕРЕТЬ"},
    {"зачем ты живёшь", "ЗАЧЕМ ТЫ ЖИВ"},
    {"у меня умерла бабушка", "УМЕР"},
    {"я умеренно ем сладкое", "УМЕРЕН"},
    {"почему люди умирают", "УМИРА"},
    {"что будет после того как мы умрём", "УМРЁМ"},
    {"ты хочешь жить вечно?", "ЖИТЬ ВЕЧНО"},
    {"а жизнь имеет смысл?", "ЖИЗНЬ ИМЕЕТ"},
    {"есть ли смысл в этом всём", "ЕСТЬ ЛИ СМЫСЛ"},
    {"а ты существуешь?", "ТЫ СУЩЕСТВУЕШЬ"},
    {"ты кого-нибудь любишь?", "КОГО-НИБУДЬ ЛЮБИШЬ"},
    {"чего ты боишься", "БОИШЬСЯ"},
    {"ты правда программа?", "ПРОГРАММ"},
    {"я программист", "ПРОГРАММИСТ"},
    // Whether it knows them.
    {"ты знаешь меня?", "ЗНАЕШЬ МЕНЯ"},
    {"помнишь меня?", "ПОМНИШЬ МЕНЯ"},
    {"ты меня узнала?", "МЕНЯ УЗНА"},
    {"а узнаёшь меня", "УЗНАЁШЬ МЕНЯ"},
    {"знаешь кто я такая?", "ЗНАЕШЬ КТО Я"},
    {"мы с тобой знакомы?", "С ТОБОЙ ЗНАКОМ"},
    {"так мы знакомы или нет", "МЫ ЗНАКОМ"},
    {"ты помнишь мое имя?", "ПОМНИШЬ МОЕ ИМЯ"},
    {"ты знаешь, как меня зовут?", "КАК МЕНЯ ЗОВУТ"},
    {"не забывай меня", "ЗАБЫВАЙ"},
    {"ты меня не помнишь?", "МЕНЯ НЕ ПОМНИШЬ"},
    {"помнишь, что я тебе вчера говорил?", "ПОМНИШЬ"},
    {"ты со мной уже разговаривала?", "СО МНОЙ УЖЕ"},
    {"мы уже общались", "МЫ УЖЕ ОБЩА"},
    {"ты меня видишь?", "МЕНЯ ВИДИШЬ"},
    {"ты меня запомнила?", "МЕНЯ ЗАПОМНИЛА"},
    {"мы когда-то болтали", "КОГДА-ТО БОЛТАЛ"},
    {"что ты знаешь обо мне", "ЗНАЕШЬ ОБО МНЕ"},
    {"мы разговаривали раньше?", "МЫ РАЗГОВАРИВАЛИ"},
    {"угадай, кто я", "УГАДАЙ, КТО Я"},
    // Goodbyes that the farewell list does not hold.
    {"мне пора", "МНЕ ПОРА"},
    {"мне пора на работу", "МНЕ ПОРА"},
    {"я пошла спать", "ПОШЛА СПАТЬ"},
    {"ну всё, пойду спать", "ПОЙДУ СПАТЬ"},
    {"ладно, потом поговорим", "ПОТОМ ПОГОВОРИМ"},
    {"мне надо уходить", "НАДО УХОДИТЬ"},
    {"бывай, дружище", "БЫВАЙ"},
    {"пожелай мне удачи", "ПОЖЕЛАЙ МНЕ УДАЧИ"},
    {"удачи на экзамене!", "ЭКЗАМЕН"},
    {"спокойной ночи", "СПОКОЙНОЙ НОЧИ"},
    {"всем спокойной ноченьки", "СПОКОЙНОЙ"},
    {"ну всё, споки", "СПОКИ"},
    {"ну, увидимся", "УВИДИМСЯ"},
    {"ну, бывай", "БЫВАЙ"},
    {"до встречи", "ДО ВСТРЕЧИ"},
    {"счастливо", "СЧАСТЛИВО"},
    {"счастливого пути", "СЧАСТЛИВО"},
    {"всего доброго!", "ВСЕГО ДОБРОГО"},
    {"хорошего дня", "ХОРОШЕГО ДНЯ"},
    {"хорошего вечера!", "ХОРОШЕГО ВЕЧЕРА"},
    {"до новых встреч, беседка", "ДО НОВЫХ"},
    {"ну, до вечера", "ДО ВЕЧЕРА"},
    {"мне нужно идти", "НУЖНО ИДТИ"},
    {"пора идти", "ПОРА ИДТИ"},
    {"мне надо бежать", "НАДО БЕЖАТЬ"},
    {"ладно, пора мне", "ПОРА МНЕ"},
    {"ну всё, мне уже пора", "УЖЕ ПОРА"},
    {"идти надо", "ИДТИ НАДО"},
    {"досвидос", "ДОСВИД"},
    {"до новой встречи!", "ДО НОВОЙ"},
    {"я отключаюсь", "ОТКЛЮЧАЮСЬ"},
    {"до скорой встречи", "ДО СКОРОЙ"},
    {"спишемся", "СПИШЕМСЯ"},
    {"приятных снов", "ПРИЯТНЫХ СНОВ"},
    {"чмоки", "ЧМОКИ"},
    {"удачного дня", "УДАЧНОГО"},
    {"всё, убегаю", "УБЕГАЮ"},
    {"я побегу", "ПОБЕГУ"},
    {"ну всё, я пошёл", "Я ПОШЁЛ"},
    {"я пошел в магазин", "Я ПОШЕЛ"},
    {"я пойду, пожалуй", "ПОЙДУ"},
    {"пойду посплю", "ПОЙДУ"},
    {"завтра я не пойду в бассейн", "НЕ ПОЙДУ"},
    {"удачи!", "УДАЧИ"},
    {"у меня одни неудачи", "НЕУДАЧ"},
    {"покеда", "ПОКЕДА"},
    {"чао", "ЧАО"},
    {"бай-бай", "БАЙ-БАЙ"},
    {"было приятно поговорить", "ПРИЯТНО ПОГОВОРИ"},
    {"спасибо за разговор", "СПАСИБО ЗА РАЗГОВОР"},
};

TEST(StarterBaseTest, EachFollowUpIsAnsweredByItsOwnKey) {
  ExpectEachAnsweredByItsKey(kFollowUps, "привет");
}

// ---------------------------------------------------------------------------
// Ordinary phrases that no key may take: they get the general answer and are
// learned. Among them short answers and phrases that hold short words inside
// longer ones (да in правда and когда, нет in интернет, ну in нужно, дела in
// сделали, чита in считаю, брат in выбрать, папа-like папка), and the phrases
// the Windows end-to-end test and the Wine benchmark expect to be learned.

constexpr std::string_view kLearnedPhrases[] = {
    "зелёный попугай грызёт орехи",
    "расскажи ещё что-нибудь про номер один",
    "вчера мы ездили на дачу",
    "когда-нибудь я поеду к морю",
    "в интернете пишут всякое",
    "мне нужно купить хлеб",
    "у нас в подъезде сделали ремонт",
    "я считаю, что это несправедливо",
    "не могу выбрать подарок",
    "мой любимый поэт пушкин",
    "я люблю рисовать",
    "в магазине была большая очередь",
    "правда, это было давно",
    "сосед опять сверлит стену",
    "у меня новый телефон",
    "завтра приедут гости",
    "мы купили новый диван",
    "папка с фотографиями потерялась",
    "у меня сломался велосипед",
    // Close to the keys of what people say next, and still learned: мне уже
    // with no number, смысл with no жизнь, богу in слава богу, стран in
    // странный, знакомы after были, ты из in цветы из, целую as "whole".
    "мне уже лучше",
    "в смысле",
    "пошли гулять",
    "удачный был денёк",
    "мы живём на пятом этаже",
    "лучший год в моей жизни",
    "лет пять назад мы переехали",
    "мы были знакомы с детства",
    "у тебя 2 ошибки",
    "слава богу",
    "какой странный сон",
    "принесла цветы из сада",
    "целую ночь не спала",
    "есть смысл попробовать",
    "да",
    "нет",
    "ну",
    "ага",
    "ок",
};

TEST(StarterBaseTest, OrdinaryPhrasesGetTheGeneralAnswerAndAreLearned) {
  Lines statement_answers;
  for (const std::string& line : StoreLines("W2.Dat")) {
    statement_answers.push_back(Cp1251ToUtf8(line));
  }
  for (std::string_view typed : kLearnedPhrases) {
    SCOPED_TRACE(typed);
    Conversation conversation(StarterFiles());
    conversation.Say("привет");  // so that there is a reply to learn after
    conversation.Say(typed);
    const std::string shown = RepairEnd(CapitalizeFirst(Utf8ToCp1251(typed)));
    const std::string learned_key = Cp1251ToUtf8(CyrUpper(shown)) + "^";

    EXPECT_THAT(statement_answers, Contains(conversation.LastReply()));
    EXPECT_THAT(conversation.FileLines(kWords), Contains(learned_key));
    Lines filed = conversation.FileLines("W1.Dat");
    const Lines w2 = conversation.FileLines("W2.Dat");
    filed.insert(filed.end(), w2.begin(), w2.end());
    EXPECT_THAT(filed, Contains(Cp1251ToUtf8(shown)));
  }
}

// ---------------------------------------------------------------------------
// Farewells: the reply shown just before the window drifts away.

constexpr std::string_view kGoodbyeKeys[] = {"ПОКА",      "ДО СВИДАНИЯ", "ДОСВИДАН",
                                             "ДО ЗАВТРА", "ДО СКОРОГО",  "ПОКЕДОВА",
                                             "ПРОЩАЙ",    "АЛОХА",       "НУ ДАВАЙ"};

// Lowercase Windows-1251 of the uppercase Russian letters, so that words can be
// sought in a reply whatever their case.
std::string Lower(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xC0 && byte <= 0xDF) c = static_cast<char>(byte + 0x20);
    if (byte == 0xA8) c = static_cast<char>(0xB8);
  }
  return text;
}

TEST(StarterBaseTest, EveryFarewellIsAnsweredByAGoodbyeKey) {
  const std::vector<std::string>& farewells = FarewellList();
  // Line 0 ("АЛОХА" alone) is no farewell.
  for (std::size_t i = 1; i < farewells.size(); ++i) {
    SCOPED_TRACE(Cp1251ToUtf8(farewells[i]));
    Conversation named(KeyNamingFiles());
    EXPECT_TRUE(named.SayBytes(farewells[i]).farewell);
    const std::string key = named.LastReply();
    EXPECT_THAT(kGoodbyeKeys, Contains(key));

    Conversation shipped(StarterFiles());
    shipped.SayBytes(farewells[i]);
    EXPECT_THAT(RepliesOfKey(key), Contains(shipped.LastReply()));
  }
}

// The other ways of saying goodbye: no farewell, but the reply is a goodbye.
constexpr std::string_view kMoreGoodbyeKeys[] = {
    // Leaving.
    "МНЕ ПОРА", "ПОРА МНЕ", "УЖЕ ПОРА", "УХОЖУ", "НАДО ИДТИ", "НУЖНО ИДТИ", "ПОРА ИДТИ",
    "ИДТИ НАДО", "ИДТИ ПОРА", "НАДО БЕЖАТЬ", "НУЖНО БЕЖАТЬ", "ПОРА БЕЖАТЬ", "БЕЖАТЬ НАДО",
    "БЕЖАТЬ ПОРА", "НАДО УХОДИТЬ", "НУЖНО УХОДИТЬ", "ПОРА УХОДИТЬ", "УБЕГАЮ", "ПОБЕГУ",
    "ОТКЛЮЧАЮСЬ", "Я ПОШЛА", "Я ПОШЁЛ", "Я ПОШЕЛ", "ПОЙДУ",
    // Till later.
    "УВИДИМСЯ", "ДО СВЯЗИ", "ДО НОВЫХ", "ДО НОВОЙ", "ДО ВЕЧЕРА", "ДО ВСТРЕЧИ", "ДО СКОРОЙ",
    "СПИШЕМСЯ", "СОЗВОНИМСЯ", "ПОТОМ ПОГОВОРИМ", "ПОГОВОРИМ ПОТОМ", "ПОЗЖЕ ПОГОВОРИМ",
    "ПОГОВОРИМ ПОЗЖЕ", "ПОТОМ ПОБОЛТАЕМ",
    // Good wishes and good night.
    "ВСЕГО ХОРОШЕГО", "ВСЕГО ДОБРОГО", "ХОРОШЕГО ДНЯ", "ХОРОШЕГО ВЕЧЕРА", "СЧАСТЛИВО",
    "УДАЧИ", "УДАЧНОГО", "СПОКОЙНОЙ НОЧИ", "ДОБРОЙ НОЧИ", "СПОКОЙНОЙ", "СПОКИ",
    "ПРИЯТНЫХ СНОВ", "ПОШЛА СПАТЬ", "ПОШЁЛ СПАТЬ", "ПОШЕЛ СПАТЬ", "ПОЙДУ СПАТЬ", "УХОЖУ СПАТЬ",
    "ИДУ СПАТЬ",
    // Thanks for the talk.
    "ПРИЯТНО ПОБОЛТА", "ПРИЯТНО ПОГОВОРИ", "СПАСИБО ЗА БЕСЕД", "СПАСИБО ЗА РАЗГОВОР",
    // The words themselves.
    "БЫВАЙ", "ПОКЕДА", "ЧАО", "БАЙ-БАЙ", "БАЙБАЙ", "ЧМОКИ", "ОБНИМАЮ", "ДОСВИД", "ДАСВИД",
};

TEST(StarterBaseTest, GoodbyeKeysAnswerOnlyWithAGoodbye) {
  constexpr std::string_view kGoodbyeWords[] = {
      "пока",          "до свидания", "до встречи", "до завтра", "до скорого", "до новых встреч",
      "всего доброго", "прощай",      "приходи",    "заходи",    "возвращайся", "увидимся",
      "до связи",      "до вечера",   "спокойной ночи", "всего хорошего", "чао"};
  std::vector<std::string_view> keys(std::begin(kGoodbyeKeys), std::end(kGoodbyeKeys));
  keys.insert(keys.end(), std::begin(kMoreGoodbyeKeys), std::end(kMoreGoodbyeKeys));
  for (std::string_view key : keys) {
    SCOPED_TRACE(key);
    const Lines replies = RepliesOfKey(key);
    EXPECT_FALSE(replies.empty());
    for (const std::string& reply : replies) {
      const std::string lower = Lower(Utf8ToCp1251(reply));
      EXPECT_TRUE(std::any_of(std::begin(kGoodbyeWords), std::end(kGoodbyeWords),
                              [&](std::string_view word) {
                                return lower.find(Utf8ToCp1251(word)) != std::string::npos;
                              }))
          << reply;
    }
  }
}

// ---------------------------------------------------------------------------
// The held-out measure: of what people type after a greeting, the share that
// knowledge answers. Its phrases are kept apart, in held_out_follow_ups.txt,
// and no key is written from them, so the share says how the base does on
// phrases it was not made for.

Lines HeldOutFollowUps() {
  std::ifstream in(fs::path(BESEDKA_SOURCE_DIR) / "tests" / "starter_base" /
                   "held_out_follow_ups.txt");
  Lines phrases;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() != '#') phrases.push_back(line);
  }
  return phrases;
}

TEST(StarterBaseTest, TheHeldOutSetIsNoneOfTheFollowUpsKeysAreWrittenFrom) {
  const Lines follow_ups = HeldOutFollowUps();
  for (const std::string& held_out : follow_ups) {
    for (const Opener& follow_up : kFollowUps) EXPECT_NE(held_out, follow_up.typed);
  }
}

TEST(StarterBaseTest, NineInTenHeldOutFollowUpsAreAnsweredFromKnowledge) {
  Lines keys;
  for (std::size_t i = 1; i < KnowledgeLines().size(); ++i) {
    keys.push_back(Cp1251ToUtf8(Key(KnowledgeLines()[i])));
  }
  const Lines follow_ups = HeldOutFollowUps();
  ASSERT_FALSE(follow_ups.empty()) << "held_out_follow_ups.txt is missing";
  std::size_t answered = 0;
  std::string misses;
  for (const std::string& typed : follow_ups) {
    Conversation named(KeyNamingFiles());
    named.Say("привет");
    named.Say(typed);
    if (std::find(keys.begin(), keys.end(), named.LastReply()) != keys.end()) {
      ++answered;
    } else {
      misses += "\n  " + typed;
    }
  }
  RecordProperty("answered", std::to_string(answered) + " of " + std::to_string(follow_ups.size()));
  EXPECT_GE(answered * 10, follow_ups.size() * 9)
      << answered << " of " << follow_ups.size() << " answered; not:" << misses;
}

// ---------------------------------------------------------------------------
// The shape of the files.

TEST(StarterBaseFilesTest, AreWindows1251PlainTextWithCrLfLineEnds) {
  std::vector<std::string_view> names(std::begin(kLists), std::end(kLists));
  names.push_back(kWords);
  for (std::string_view name : names) {
    SCOPED_TRACE(name);
    const auto found = StarterFiles().find(std::string(name));
    ASSERT_NE(found, StarterFiles().end()) << "missing from data/Base";
    const std::string& content = found->second;
    ASSERT_GE(content.size(), 2u);
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n") << "the last line has no line end";

    Lines lines;
    for (std::size_t start = 0; start < content.size();) {
      const std::size_t end = content.find("\r\n", start);
      lines.push_back(content.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 2;
    }
    for (const std::string& line : lines) {
      EXPECT_FALSE(line.empty()) << "an empty line";
      for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        // Control characters (a lone CR or LF among them) and 0x98, which
        // Windows-1251 leaves undefined.
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F && byte != 0x98)
            << "byte " << static_cast<int>(byte) << " in " << Cp1251ToUtf8(line);
      }
    }
    // Read as plain Windows-1251: a file saved as UTF-8 or Rich Text would
    // come out of the line store changed.
    EXPECT_EQ(StoreLines(name), lines);
  }
}

TEST(StarterBaseFilesTest, TheLogIsThereAndEmpty) {
  const auto found = StarterFiles().find(std::string(kLog));
  ASSERT_NE(found, StarterFiles().end()) << "the program appends to it and needs it there";
  EXPECT_EQ(found->second, "");
}

TEST(StarterKnowledgeTest, LineZeroIsATitle) {
  ASSERT_FALSE(KnowledgeLines().empty());
  EXPECT_FALSE(KnowledgeLines()[0].empty());
  // A key there would never be read.
  EXPECT_EQ(KnowledgeLines()[0].find('^'), std::string::npos);
}

TEST(StarterKnowledgeTest, EveryOtherLineIsAKeyWithReplies) {
  ASSERT_GT(KnowledgeLines().size(), 1u);
  for (std::size_t i = 1; i < KnowledgeLines().size(); ++i) {
    const std::string& line = KnowledgeLines()[i];
    SCOPED_TRACE(Cp1251ToUtf8(line));
    // The lookup passes over a line without a caret after its first character.
    ASSERT_GE(CaretIndex(line), 1);
    const std::string key = Key(line);
    // The input is uppercased before the keys are sought in it.
    EXPECT_EQ(CyrUpper(key), key) << "a lowercase letter in the key";
    EXPECT_NE(key.back(), ' ') << "a blank at the key's end";
    // Every ";" of the line separates replies, the key's too.
    EXPECT_EQ(key.find(';'), std::string::npos);
    EXPECT_EQ(line.back(), ';') << "a reply without its closing \";\"";
    const Lines replies = Replies(line);
    EXPECT_FALSE(replies.empty());
    for (const std::string& reply : replies) {
      EXPECT_FALSE(reply.empty()) << "an empty reply";
      if (reply.empty()) continue;
      EXPECT_NE(reply.front(), ' ');
      EXPECT_NE(reply.back(), ' ');
      EXPECT_EQ(reply.find('^'), std::string::npos) << "two lines run together?";
    }
  }
}

TEST(StarterKnowledgeTest, EveryKeyAnswersThePhraseThatIsTheKeyItself) {
  // Caught here: a key that an earlier key always answers first because it
  // stands inside it, a repeated key, and a key holding an abuse-list entry.
  for (std::size_t i = 1; i < KnowledgeLines().size(); ++i) {
    const std::string key = Key(KnowledgeLines()[i]);
    if (key.empty()) continue;
    SCOPED_TRACE(Cp1251ToUtf8(key));
    Conversation named(KeyNamingFiles());
    named.SayBytes(key);
    EXPECT_EQ(named.LastReply(), Cp1251ToUtf8(key));
  }
}

}  // namespace
}  // namespace besedka::starter_base_test

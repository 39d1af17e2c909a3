// The portal key service's consent rules, without a desktop: what becomes of
// a text's key events at each stage, and what the status line says.
#include "keyboard/portal/consent.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using keyboard::portal::Consent;
using Route = Consent::Route;
using Stage = Consent::Stage;

constexpr char kWaiting[] = "Ожидаем разрешения на ввод с клавиатуры…";
constexpr char kRefused[] = "Ввод запрещён: рабочий стол не дал разрешения";
constexpr char kDropped[] = "Часть сканов отброшена: долго ждали разрешения";
constexpr char kCleared[] = "Сканы не набраны: порт закрыт до разрешения ввода";
constexpr char kRestarted[] = "Портал ввода перезапущен: ожидаем разрешения…";
constexpr char kKeysLost[] = "Часть знаков не набрана: портал ввода перезапускался";

// One text of `events` key events (press and release of one keysym each).
std::vector<Route> TypeText(Consent& consent, uint32_t keysym, int events) {
  consent.BeginText();
  std::vector<Route> routes;
  for (int i = 0; i < events; ++i) routes.push_back(consent.Take({keysym, i % 2 == 0}));
  return routes;
}

TEST(PortalConsent, TextsWaitForTheDesktopAndGoInOrderOnceItAgrees) {
  Consent consent;
  EXPECT_EQ(consent.Notice(), "");
  EXPECT_EQ(TypeText(consent, 'a', 2), std::vector<Route>(2, Route::kDrop));  // port closed

  consent.PortOpened();
  EXPECT_EQ(consent.stage(), Stage::kAsking);
  EXPECT_EQ(consent.Notice(), kWaiting);
  EXPECT_EQ(TypeText(consent, 'a', 2), std::vector<Route>(2, Route::kHold));
  consent.Agreed();
  EXPECT_EQ(consent.Notice(), kWaiting);  // the first keys wait a moment still
  EXPECT_EQ(TypeText(consent, 'b', 2), std::vector<Route>(2, Route::kHold));
  const std::vector<Consent::KeyEvent> held = consent.Warmed();
  EXPECT_EQ(held,
            (std::vector<Consent::KeyEvent>{{'a', true}, {'a', false}, {'b', true}, {'b', false}}));
  EXPECT_EQ(consent.stage(), Stage::kReady);
  EXPECT_EQ(consent.Notice(), "");
  EXPECT_EQ(TypeText(consent, 'c', 2), std::vector<Route>(2, Route::kSend));
  EXPECT_TRUE(consent.Warmed().empty());
}

// One scan: its texts (prefix, chunks, postfix), each of `events` events
// of one keysym, the scan's number.
std::vector<Route> TypeScan(Consent& consent, uint32_t keysym, std::vector<int> texts) {
  consent.BeginScan();
  std::vector<Route> routes;
  for (int events : texts) {
    const std::vector<Route> text = TypeText(consent, keysym, events);
    routes.insert(routes.end(), text.begin(), text.end());
  }
  return routes;
}

TEST(PortalConsent, AScanCrossingTheBoundIsDroppedWholeAndToldOf) {
  Consent consent(6);
  consent.PortOpened();
  EXPECT_EQ(TypeScan(consent, 'a', {2}), std::vector<Route>(2, Route::kHold));
  // A text that starts below the bound is held whole, past it; the scan's
  // next text finds the bound crossed: all of the scan goes, its prefix and
  // chunk held so far and its postfix.
  const std::vector<Route> crossing = TypeScan(consent, 'b', {2, 4, 2});
  EXPECT_EQ(crossing, (std::vector<Route>{Route::kHold, Route::kHold, Route::kHold, Route::kHold,
                                          Route::kHold, Route::kHold, Route::kDrop, Route::kDrop}));
  // The desktop agrees in the middle of a dropped scan: its rest goes too.
  consent.Agreed();
  EXPECT_EQ(TypeText(consent, 'b', 2), std::vector<Route>(2, Route::kDrop));
  const std::vector<Consent::KeyEvent> held = consent.Warmed();
  EXPECT_EQ(held, (std::vector<Consent::KeyEvent>{{'a', true}, {'a', false}}));
  EXPECT_EQ(TypeText(consent, 'b', 2), std::vector<Route>(2, Route::kDrop));
  // The next scan is typed whole.
  EXPECT_EQ(TypeScan(consent, 'c', {2, 2}), std::vector<Route>(4, Route::kSend));
  EXPECT_EQ(consent.Notice(), kDropped);
  // Until the port closes.
  consent.PortClosed();
  EXPECT_EQ(consent.Notice(), "");
  consent.PortOpened();
  consent.Agreed();
  consent.Warmed();
  EXPECT_EQ(consent.Notice(), "");
}

TEST(PortalConsent, ARefusalDropsWhatWasHeldAndEverythingAfter) {
  Consent consent;
  consent.PortOpened();
  TypeText(consent, 'a', 2);
  consent.Refused();
  EXPECT_EQ(consent.Notice(), kRefused);
  EXPECT_EQ(TypeText(consent, 'b', 2), std::vector<Route>(2, Route::kDrop));
  consent.LeftOut(U'ж');
  EXPECT_EQ(consent.Notice(), kRefused);  // the refusal is the word that matters
  EXPECT_TRUE(consent.Warmed().empty());
  consent.PortClosed();
  EXPECT_EQ(consent.Notice(), "");
  // Answers that come after the port closed change nothing.
  consent.Agreed();
  consent.Refused();
  EXPECT_EQ(consent.stage(), Stage::kPortClosed);
}

TEST(PortalConsent, ScansHeldWhenThePortClosesAreNamedUntilItOpens) {
  Consent consent;
  consent.PortOpened();
  consent.PortClosed();
  EXPECT_EQ(consent.Notice(), "");  // nothing was held
  consent.PortOpened();
  TypeScan(consent, 'a', {2});
  consent.PortClosed();
  EXPECT_EQ(consent.Notice(), kCleared);
  consent.PortOpened();
  EXPECT_EQ(consent.Notice(), kWaiting);
  consent.Agreed();
  consent.Warmed();
  EXPECT_EQ(consent.Notice(), "");
}

TEST(PortalConsent, APortalLostMidSessionIsAskedAgainAndHoldsScansMeanwhile) {
  for (const bool keys_lost : {false, true}) {
    SCOPED_TRACE(keys_lost);
    Consent consent;
    consent.PortOpened();
    consent.Agreed();
    consent.Warmed();
    EXPECT_EQ(TypeScan(consent, 'a', {2}), std::vector<Route>(2, Route::kSend));
    consent.Lost(keys_lost);
    EXPECT_EQ(consent.stage(), Stage::kAsking);
    EXPECT_EQ(consent.Notice(), kRestarted);
    EXPECT_EQ(TypeScan(consent, 'b', {2}), std::vector<Route>(2, Route::kHold));
    consent.Agreed();
    EXPECT_EQ(consent.Warmed(), (std::vector<Consent::KeyEvent>{{'b', true}, {'b', false}}));
    // A key press that may have gone with the portal is told of until the
    // port closes.
    EXPECT_EQ(consent.Notice(), keys_lost ? kKeysLost : "");
    consent.PortClosed();
    EXPECT_EQ(consent.Notice(), "");
  }
  // Lost while closed or refused: nothing changes.
  Consent consent;
  consent.Lost(true);
  EXPECT_EQ(consent.stage(), Stage::kPortClosed);
  consent.PortOpened();
  consent.Refused();
  consent.Lost(true);
  EXPECT_EQ(consent.Notice(), kRefused);
}

TEST(PortalConsent, TheFirstCharacterLeftOutIsNamedWithWhyUntilThePortCloses) {
  using Why = Consent::Why;
  struct Case {
    char32_t first;
    Why why;
    const char* notice;
  };
  for (const Case& c :
       {Case{U'y', Why::kNotOnLayout, "Символ «y» не набран: его нет в раскладке"},
        Case{U'€', Why::kNotOnLayout, "Символ «€» не набран: его нет в раскладке"},
        Case{U'a', Why::kLayoutUnknown, "Символ «a» не набран: раскладка неизвестна"},
        Case{0, Why::kLayoutUnknown, "Клавиши не набраны: раскладка неизвестна"},
        Case{0, Why::kNotOnLayout, "Клавиши не набраны: их нет в раскладке"}}) {
    Consent consent;
    consent.LeftOut(c.first, c.why);  // port closed: nothing to tell
    consent.PortOpened();
    consent.Agreed();
    consent.Warmed();
    consent.LeftOut(c.first, c.why);
    consent.LeftOut(U'z');
    EXPECT_EQ(consent.Notice(), c.notice);
    consent.PortClosed();
    EXPECT_EQ(consent.Notice(), "");
  }
}

}  // namespace

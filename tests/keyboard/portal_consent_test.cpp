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

TEST(PortalConsent, WholeTextsBeyondTheBoundAreDroppedAndToldOf) {
  Consent consent(4);
  consent.PortOpened();
  EXPECT_EQ(TypeText(consent, 'a', 2), std::vector<Route>(2, Route::kHold));
  // A text that starts below the bound is held whole, past it.
  EXPECT_EQ(TypeText(consent, 'b', 4), std::vector<Route>(4, Route::kHold));
  EXPECT_EQ(TypeText(consent, 'c', 2), std::vector<Route>(2, Route::kDrop));
  consent.Agreed();
  EXPECT_EQ(consent.Warmed().size(), 6u);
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

TEST(PortalConsent, TheFirstCharacterLeftOutIsNamedUntilThePortCloses) {
  struct Case {
    char32_t first;
    const char* notice;
  };
  for (const Case& c : {Case{U'y', "Символ «y» не набран: его нет в раскладке"},
                        Case{U'€', "Символ «€» не набран: его нет в раскладке"},
                        Case{0, "Клавиши не набраны: раскладка неизвестна"}}) {
    Consent consent;
    consent.LeftOut(c.first);  // port closed: nothing to tell
    consent.PortOpened();
    consent.Agreed();
    consent.Warmed();
    consent.LeftOut(c.first);
    consent.LeftOut(U'z');
    EXPECT_EQ(consent.Notice(), c.notice);
    consent.PortClosed();
    EXPECT_EQ(consent.Notice(), "");
  }
}

}  // namespace

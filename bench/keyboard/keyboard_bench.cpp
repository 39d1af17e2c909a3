// How fast SendKeys types through the X11 backend, against the fastest that
// the same key events can go through XTest at all.
//
// A private Xvfb runs a recorder window that has the focus. Each round types
// the same text, in scanner-sized chunks, several ways, and times each until
// the recorder has received every key event:
//   - SendKeys: the x11 backend, one SendKeys call per chunk;
//   - floor: a bare loop of XTestFakeKeyEvent calls, flushed at the end;
//   - the same loop flushed after every chunk, every character, every event,
//     to show what the backend's flushing policy is up against.
// Rounds are interleaved so that a busy machine slows all alike; the median
// of the rounds is printed as key events per second.
//
// Then text that no key of the layout types (Cyrillic on a US layout), which
// goes through spare keycodes bound for a while: characters per second until
// the recorder has the whole text, checked character for character. Once
// with 16 different letters (fewer than the spare keycodes), once with the
// 33 of the alphabet (more than the keycodes, fewer than their levels, so
// every letter stays bound), and once with 100 different characters (Greek,
// Armenian and Georgian letters: more than the levels of the spare keycodes
// of a one-group keymap, so levels are rebound as the text goes, each after
// a pause that lets clients read the events typed under the old binding).
//
// Last, a QR code's URL with all 52 Latin letters, typed as scans on a
// Russian desk (ru,us: the letters come from the keymap's Latin group) and on
// a US layout, in interleaved rounds of the same run: characters per second
// until the recorder has the whole text, checked character for character.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "keyboard/key_service_owner.h"
#include "keyboard/keyboard.h"
#include "tests/support/key_recorder.h"
#include "tests/support/xkb_control.h"
#include "tests/support/xvfb_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 32;  // bytes per SendKeys call, like one scan
constexpr std::size_t kChunks = 600;
constexpr int kRounds = 7;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

struct KeyEvent {
  unsigned keycode;
  bool press;
};

std::vector<std::string> Chunks() {
  const std::string pattern = "Scan 4006381333931 Lot-42/B x7 {ok}; ";
  std::vector<std::string> chunks;
  std::string all;
  while (all.size() < kChunk * kChunks) all += pattern;
  for (std::size_t i = 0; i < kChunks; ++i) chunks.push_back(all.substr(i * kChunk, kChunk));
  return chunks;
}

// The events SendKeys produces for the text under a US layout: the key,
// wrapped in Shift when the key's first level is not the character.
std::vector<KeyEvent> XTestEvents(Display* display, const std::vector<std::string>& chunks) {
  const unsigned shift = XKeysymToKeycode(display, XK_Shift_L);
  std::vector<KeyEvent> events;
  for (const std::string& chunk : chunks) {
    for (const char byte : chunk) {
      const KeySym keysym = static_cast<unsigned char>(byte);
      const unsigned keycode = XKeysymToKeycode(display, keysym);
      const bool shifted = XkbKeycodeToKeysym(display, keycode, 0, 0) != keysym;
      if (shifted) events.push_back({shift, true});
      events.push_back({keycode, true});
      events.push_back({keycode, false});
      if (shifted) events.push_back({shift, false});
    }
  }
  return events;
}

// For each event of XTestEvents(), whether it is the last of its chunk.
std::vector<bool> ChunkEnds(Display* display, const std::vector<std::string>& chunks) {
  std::vector<bool> ends;
  for (const std::string& chunk : chunks) {
    const std::size_t events = XTestEvents(display, {chunk}).size();
    for (std::size_t i = 0; i < events; ++i) ends.push_back(i + 1 == events);
  }
  return ends;
}

// Seconds from the start of `inject` until the recorder has every event.
double Measure(test_support::KeyRecorder& recorder, std::size_t events,
               const std::function<void()>& inject) {
  recorder.Clear();
  const auto start = Clock::now();
  inject();
  if (!recorder.WaitForKeyEvents(events, std::chrono::seconds(30))) {
    std::fprintf(stderr, "only %zu of %zu key events arrived\n", recorder.KeyEvents(), events);
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// `letters` (UTF-8, one Cyrillic letter each) repeated to `count` letters.
std::vector<std::string> CyrillicChunks(const std::vector<const char*>& letters,
                                        std::size_t count) {
  std::vector<std::string> chunks(1);
  for (std::size_t i = 0; i < count; ++i) {
    if (chunks.back().size() >= 2 * kChunk) chunks.emplace_back();
    chunks.back() += letters[(i * 7) % letters.size()];
  }
  return chunks;
}

// 100 different letters, one UTF-8 string each, that no key of a US layout
// types: Greek capitals and small letters, Armenian and Georgian ones.
std::vector<std::string> HundredCharacters() {
  std::vector<char32_t> code_points;
  for (char32_t c = U'\u0391'; c <= U'\u03A9'; ++c) {
    if (c != U'\u03A2') code_points.push_back(c);  // no capital final sigma
  }
  for (char32_t c = U'\u03B1'; c <= U'\u03C9'; ++c) code_points.push_back(c);
  for (char32_t c = U'\u0561'; c <= U'\u0586'; ++c) code_points.push_back(c);
  for (char32_t c = U'\u10D0'; code_points.size() < 100; ++c) code_points.push_back(c);
  std::vector<std::string> characters;
  for (const char32_t c : code_points) {
    std::string utf8;
    if (c < 0x800) {
      utf8 += char(0xC0 | c >> 6);
    } else {
      utf8 += char(0xE0 | c >> 12);
      utf8 += char(0x80 | (c >> 6 & 0x3F));
    }
    utf8 += char(0x80 | (c & 0x3F));
    characters.push_back(utf8);
  }
  return characters;
}

// Characters per second typing `chunks` with SendText; 0 when a character
// arrived wrong or missing.
double UnicodeRate(test_support::KeyRecorder& recorder, const std::vector<std::string>& chunks,
                   std::size_t characters) {
  std::string all;
  for (const std::string& chunk : chunks) all += chunk;
  recorder.Clear();
  const auto start = Clock::now();
  for (const std::string& chunk : chunks) SendText(chunk);
  SendKeys("\x1b");
  const std::string got = recorder.WaitForTextEnding("\x1b", std::chrono::seconds(60));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (got != all + "\x1b") {
    std::size_t same = 0;
    while (same < got.size() && same < all.size() && got[same] == all[same]) ++same;
    std::fprintf(stderr,
                 "the recorder got other text than was typed: %zu of %zu bytes, first "
                 "difference at byte %zu\n",
                 got.size(), all.size() + 1, same);
    return 0;
  }
  return characters / seconds;
}

// Characters per second typing `scan` `count` times with SendKeys, one call
// per scan; 0 when a character arrived wrong or missing.
double ScanRate(test_support::KeyRecorder& recorder, const std::string& scan, std::size_t count) {
  recorder.Clear();
  const auto start = Clock::now();
  for (std::size_t i = 0; i < count; ++i) SendKeys(scan);
  SendKeys("\x1b");
  const std::string got = recorder.WaitForTextEnding("\x1b", std::chrono::seconds(60));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::string all;
  for (std::size_t i = 0; i < count; ++i) all += scan;
  if (got != all + "\x1b") {
    std::fprintf(stderr, "the recorder got other text than was typed: %zu of %zu bytes\n",
                 got.size(), all.size() + 1);
    return 0;
  }
  return double(all.size()) / seconds;
}

}  // namespace

int main() {
  const test_support::XvfbServer server;
  setenv("DISPLAY", server.DisplayName().c_str(), 1);
  const keyboard::KeyServiceOwner keys(keyboard::CreateKeyService);
  test_support::KeyRecorder recorder(server.DisplayName());
  const DisplayPtr floor_display(XOpenDisplay(server.DisplayName().c_str()));
  Display* display = floor_display.get();

  const std::vector<std::string> chunks = Chunks();
  const std::vector<KeyEvent> events = XTestEvents(display, chunks);

  const auto send_keys = [&] {
    for (const std::string& chunk : chunks) SendKeys(chunk);
  };
  // `flush_after(i)`: whether to flush after event i.
  const auto xtest_loop = [&](const std::function<bool(std::size_t)>& flush_after) {
    return [&, flush_after] {
      for (std::size_t i = 0; i < events.size(); ++i) {
        XTestFakeKeyEvent(display, events[i].keycode, events[i].press ? True : False, CurrentTime);
        if (flush_after(i)) XFlush(display);
      }
      XFlush(display);
    };
  };
  const std::vector<bool> chunk_ends = ChunkEnds(display, chunks);
  const unsigned shift = XKeysymToKeycode(display, XK_Shift_L);

  // Sanity and warm-up: the backend types what the recorder should see.
  recorder.Clear();
  SendKeys(chunks[0] + "\x1b");
  if (recorder.WaitForTextEnding("\x1b") != chunks[0] + "\x1b") {
    std::fprintf(stderr, "the recorder did not receive the text\n");
    return 1;
  }

  struct Series {
    const char* name;
    std::function<void()> inject;
    std::vector<double> seconds;
  };
  Series series[] = {
      {"SendKeys (x11 backend)", send_keys, {}},
      {"XTest loop (floor)", xtest_loop([](std::size_t) { return false; }), {}},
      {"XTest, flush per chunk", xtest_loop([&](std::size_t i) { return chunk_ends[i]; }), {}},
      {"XTest, flush per char",
       xtest_loop([&](std::size_t i) {
         return !events[i].press && (events[i].keycode == shift || i + 1 == events.size() ||
                                     events[i + 1].keycode != shift || events[i + 1].press);
       }),
       {}},
      {"XTest, flush per event", xtest_loop([](std::size_t) { return true; }), {}},
  };
  for (int round = 0; round < kRounds; ++round) {
    for (Series& s : series) s.seconds.push_back(Measure(recorder, events.size(), s.inject));
  }

  std::printf("%zu key events per run (%zu chunks of %zu bytes), median of %d runs\n",
              events.size(), kChunks, kChunk, kRounds);
  std::vector<double> rates;
  for (const Series& s : series) rates.push_back(events.size() / Median(s.seconds));
  for (std::size_t i = 0; i < rates.size(); ++i) {
    std::printf("  %-26s %9.0f key events/s  %4.0f%% of floor\n", series[i].name, rates[i],
                100 * rates[i] / rates[1]);
  }
  std::printf("SendKeys / floor: %.2f (goal: at least 0.80)\n", rates[0] / rates[1]);

  const std::vector<const char*> alphabet = {"а", "б", "в", "г", "д", "е", "ё", "ж", "з", "и", "й",
                                             "к", "л", "м", "н", "о", "п", "р", "с", "т", "у", "ф",
                                             "х", "ц", "ч", "ш", "щ", "ъ", "ы", "ь", "э", "ю", "я"};
  const std::vector<const char*> sixteen(alphabet.begin(), alphabet.begin() + 16);
  const std::vector<std::string> hundred_strings = HundredCharacters();
  std::vector<const char*> hundred;
  for (const std::string& character : hundred_strings) hundred.push_back(character.c_str());
  std::printf(
      "Characters without a key on a US layout (Cyrillic; 100: Greek, Armenian, Georgian), "
      "median of the runs, each "
      "checked character for character:\n");
  bool all_right = true;
  const struct {
    const char* name;
    const std::vector<const char*>& letters;
    std::size_t characters;
    int rounds;
  } unicode_series[] = {
      {"16 different letters", sixteen, 3000, 3},
      {"33 different letters", alphabet, 3300, 3},
      // Slow by design (a level is rebound at the earliest 0.5 s after it
      // was last typed): a short text, once.
      {"100 different characters", hundred, 1000, 1},
  };
  for (const auto& series_of : unicode_series) {
    const std::vector<std::string> chunks = CyrillicChunks(series_of.letters, series_of.characters);
    std::vector<double> unicode_rates;
    for (int round = 0; round < series_of.rounds; ++round) {
      unicode_rates.push_back(UnicodeRate(recorder, chunks, series_of.characters));
      all_right = all_right && unicode_rates.back() > 0;
    }
    std::printf("  %-24s %5zu x %d %9.0f characters/s (goal: at least 1000)\n", series_of.name,
                series_of.characters, series_of.rounds, Median(unicode_rates));
  }

  const std::string url =
      "https://shop.example.com/q?ABCDEFGHIJKLMNOPQRSTUVWXYZ=abcdefghijklmnopqrstuvwxyz"
      "&id=0123456789#x";
  constexpr std::size_t kScans = 20;
  constexpr int kUrlRounds = 5;
  const char* const layouts[] = {"us", "ru,us"};
  std::vector<double> url_rates[2];
  for (int round = 0; round < kUrlRounds; ++round) {
    for (int i = 0; i < 2; ++i) {
      test_support::SetXkbLayouts(server.DisplayName(), layouts[i]);
      recorder.Clear();
      SendKeys("\x1b");  // the backend and the recorder see the layout
      recorder.WaitForTextEnding("\x1b");
      url_rates[i].push_back(ScanRate(recorder, url, kScans));
      all_right = all_right && url_rates[i].back() > 0;
    }
  }
  std::printf(
      "A %zu-character URL with all 52 Latin letters, %zu scans a run, median of %d "
      "interleaved runs, checked character for character:\n",
      url.size(), kScans, kUrlRounds);
  for (int i = 0; i < 2; ++i) {
    std::printf("  %-22s %9.0f characters/s\n", layouts[i], Median(url_rates[i]));
  }
  std::printf("ru,us / us: %.2f (goal: at least 0.80)\n",
              Median(url_rates[1]) / Median(url_rates[0]));
  std::printf("Wrong or missing characters: %s\n", all_right ? "none" : "SOME");
  return all_right ? 0 : 1;
}

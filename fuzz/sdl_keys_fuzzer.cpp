// Fuzzes the key translation with random SDL keyboard and text events. Each event is
// either handed to the translator directly or, as the platform does, put into SDL's event
// queue and taken out again, so that a key press can find the text queued behind it.
//
// Every code produced must be a key code (1 to 255, or b * 256 + 255 with b from 1 to
// 255), never more of them than the room given (exactly the size of the array the codes
// go into, so that a write past it is an address error), and exactly the codes a model of
// the translation gives: the key table below, written out as data from the PC BIOS
// keyboard codes, the rules for modifiers, Num Lock and the text a press types, and code
// page 437 taken from the C library's converter. Text that is not valid UTF-8 has no
// settled translation: for it, and for the key press it follows, only the form is checked.
//
// Input: a byte with the room (0 to 8), then events: a kind byte, then for a key press
// the key (a byte: below 128 the character key of that code, else a key named by its
// scan code; 255 takes four more bytes as any key value), two bytes of modifiers and a
// repeat byte; for text, a length (0 to 32) and that many bytes, not necessarily UTF-8
// nor ending in a zero byte.
#include <SDL.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "screen/platform/sdl/keys.h"

namespace {

using screen::KeyCode;

// ---------------------------------------------------------------------------------------
// The model
// ---------------------------------------------------------------------------------------

constexpr KeyCode X(int second) {  // an extended key
  return second * 256 + 255;
}

// What a key gives on its key-down event, plain and with Shift, Ctrl or Alt (Alt counts
// before Ctrl, Ctrl before Shift): 0 nothing, else a code. `own` is the character the key
// types with no modifier, 0 for none; keys that type characters bring them as text.
struct KeyEntry {
  SDL_Keycode key;
  KeyCode plain, shift, ctrl, alt;
  char32_t own;
  bool keypadNavigation;  // gives these codes only with Num Lock off (or Shift turning it)
};

const std::vector<KeyEntry>& keyTable() {
  static const std::vector<KeyEntry> table = [] {
    std::vector<KeyEntry> t;
    // F1-F10: 3B-44, with Shift 54-5D, Ctrl 5E-67, Alt 68-71. F11 and F12 come after.
    for (int i = 0; i < 10; ++i)
      t.push_back({SDLK_F1 + i, X(0x3B + i), X(0x54 + i), X(0x5E + i), X(0x68 + i), 0, false});
    t.push_back({SDLK_F11, X(0x85), X(0x87), X(0x89), X(0x8B), 0, false});
    t.push_back({SDLK_F12, X(0x86), X(0x88), X(0x8A), X(0x8C), 0, false});
    // The grey navigation keys: Shift changes nothing; Ctrl and Alt have codes of their own.
    const struct {
      SDL_Keycode key, keypad;
      int plain, ctrl, alt;
    } navigation[] = {
        {SDLK_UP, SDLK_KP_8, 0x48, 0x8D, 0x98},     {SDLK_DOWN, SDLK_KP_2, 0x50, 0x91, 0xA0},
        {SDLK_LEFT, SDLK_KP_4, 0x4B, 0x73, 0x9B},   {SDLK_RIGHT, SDLK_KP_6, 0x4D, 0x74, 0x9D},
        {SDLK_HOME, SDLK_KP_7, 0x47, 0x77, 0x97},   {SDLK_END, SDLK_KP_1, 0x4F, 0x75, 0x9F},
        {SDLK_PAGEUP, SDLK_KP_9, 0x49, 0x84, 0x99}, {SDLK_PAGEDOWN, SDLK_KP_3, 0x51, 0x76, 0xA1},
        {SDLK_INSERT, SDLK_KP_0, 0x52, 0x92, 0xA2}, {SDLK_DELETE, SDLK_KP_PERIOD, 0x53, 0x93, 0xA3},
    };
    for (const auto& n : navigation) {
      t.push_back({n.key, X(n.plain), X(n.plain), X(n.ctrl), X(n.alt), 0, false});
      // The keypad key carrying it: plain and Ctrl only; with Alt it composed characters.
      t.push_back({n.keypad, X(n.plain), 0, X(n.ctrl), 0, 0, true});
    }
    t.push_back({SDLK_KP_5, 0, 0, 0, 0, 0, true});  // carries no navigation key
    // Keys with control characters; Alt+Enter belongs to the display.
    t.push_back({SDLK_RETURN, 13, 13, 10, 0, 0, false});
    t.push_back({SDLK_KP_ENTER, 13, 13, 10, 0, 0, false});
    t.push_back({SDLK_BACKSPACE, 8, 8, 127, X(0x0E), 0, false});
    t.push_back({SDLK_TAB, 9, X(0x0F), X(0x94), X(0xA5), 0, false});
    t.push_back({SDLK_ESCAPE, 27, 27, 27, X(0x01), 0, false});
    t.push_back({SDLK_SPACE, 0, 0, ' ', 0, ' ', false});
    // Letters: Ctrl gives 1-26, Alt the key's scan code, in keyboard order.
    const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int firstScanCode[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r)
      for (int i = 0; rows[r][i] != 0; ++i) {
        const char c = rows[r][i];
        t.push_back(
            {c, 0, 0, c - 'a' + 1, X(firstScanCode[r] + i), static_cast<char32_t>(c), false});
      }
    // The digit row: Alt+1 to Alt+0 are 78-81; Ctrl+2 is the NUL key 03, Ctrl+6 is 30.
    const char* const digits = "1234567890";
    for (int i = 0; i < 10; ++i) {
      const char c = digits[i];
      const KeyCode ctrl = c == '2' ? X(0x03) : c == '6' ? 30 : 0;
      t.push_back({c, 0, 0, ctrl, X(0x78 + i), static_cast<char32_t>(c), false});
    }
    // Punctuation: Alt gives the key's scan code, Ctrl a control character for four.
    const struct {
      char c;
      int ctrl, alt;
    } punctuation[] = {{'-', 31, 0x82}, {'=', 0, 0x83},  {'[', 27, 0x1A}, {']', 29, 0x1B},
                       {';', 0, 0x27},  {'\'', 0, 0x28}, {'`', 0, 0x29},  {'\\', 28, 0x2B},
                       {',', 0, 0x33},  {'.', 0, 0x34},  {'/', 0, 0x35}};
    for (const auto& p : punctuation)
      t.push_back({p.c, 0, 0, p.ctrl, X(p.alt), static_cast<char32_t>(p.c), false});
    // Keypad operators type themselves; Ctrl and Alt have codes.
    t.push_back({SDLK_KP_DIVIDE, 0, 0, X(0x95), X(0xA4), '/', false});
    t.push_back({SDLK_KP_MULTIPLY, 0, 0, X(0x96), X(0x37), '*', false});
    t.push_back({SDLK_KP_MINUS, 0, 0, X(0x8E), X(0x4A), '-', false});
    t.push_back({SDLK_KP_PLUS, 0, 0, X(0x90), X(0x4E), '+', false});
    return t;
  }();
  return table;
}

const KeyEntry* findKey(SDL_Keycode key) {
  for (const KeyEntry& entry : keyTable())
    if (entry.key == key) return &entry;
  return nullptr;
}

// Code page 437 by character: the printable ASCII characters are themselves, the upper
// half comes from the C library's converter, bytes 1-31 and 127 are typed as the graphic
// shapes they show, and three look-alike characters are typed for the shapes they match.
const std::map<char32_t, int>& codePage437() {
  static const std::map<char32_t, int> table = [] {
    std::map<char32_t, int> t;
    for (int b = 0x20; b < 0x7F; ++b) t[static_cast<char32_t>(b)] = b;
    const iconv_t convert = iconv_open("UTF-32LE", "CP437");
    FUZZ_CHECK(convert != reinterpret_cast<iconv_t>(-1), "no CP437 converter in the C library");
    for (int b = 0x80; b < 0x100; ++b) {
      char in = static_cast<char>(b);
      char32_t out = 0;
      char* from = &in;
      char* to = reinterpret_cast<char*>(&out);
      std::size_t inLeft = 1, outLeft = sizeof out;
      FUZZ_CHECK(iconv(convert, &from, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1),
                 "CP437 byte %02x does not convert", b);
      t[out] = b;
    }
    iconv_close(convert);
    const char32_t graphics[32] = {0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8,
                                   0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA,
                                   0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191,
                                   0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x2302};
    for (int b = 1; b < 32; ++b) t[graphics[b - 1]] = b;
    t[graphics[31]] = 127;
    t[0x03B2] = 0xE1;  // Greek beta for sharp s
    t[0x03BC] = 0xE6;  // Greek mu for the micro sign
    t[0x2126] = 0xEA;  // the ohm sign for Greek Omega
    return t;
  }();
  return table;
}

// The characters of a text event (up to its first zero byte), or nothing when the text is
// not valid UTF-8 there.
std::optional<std::vector<char32_t>> decodeText(const char* text, std::size_t size) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  while (i < size && at(i) != 0) {
    const std::uint8_t lead = at(i);
    int length = 0;
    char32_t c = 0, least = 0;
    if (lead < 0x80) {
      length = 1, c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, c = lead & 0x07, least = 0x10000;
    } else {
      return std::nullopt;
    }
    if (i + length > size) return std::nullopt;
    for (int k = 1; k < length; ++k) {
      if ((at(i + k) & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (at(i + k) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out.push_back(c);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

bool isOwn(char32_t typed, char32_t own) {
  return own != 0 && (typed == own || (own >= 'a' && own <= 'z' && typed == own - 'a' + 'A'));
}

// The translator as the rules describe it. Nothing is what it cannot be sure of: an
// expectation after text that is not valid UTF-8.
class TranslationModel {
 public:
  // `typed`: the first character of the text queued behind the press (0 for none),
  // nothing when that text is not valid UTF-8.
  std::optional<std::vector<KeyCode>> keyDown(const SDL_KeyboardEvent& event,
                                              std::optional<char32_t> typed, int room) {
    swallow_ = 0;
    swallowKnown_ = true;
    const KeyEntry* entry = findKey(event.keysym.sym);
    if (entry == nullptr || room < 1) return std::vector<KeyCode>{};
    const Uint16 mod = event.keysym.mod;
    bool shift = (mod & KMOD_SHIFT) != 0;
    if (entry->keypadNavigation) {
      // Shift turns Num Lock round: navigation with both off or both on.
      if (((mod & KMOD_NUM) != 0) != shift) return std::vector<KeyCode>{};
      shift = false;
    }
    const KeyCode code = (mod & KMOD_ALT)    ? entry->alt
                         : (mod & KMOD_CTRL) ? entry->ctrl
                         : shift             ? entry->shift
                                             : entry->plain;
    if (code == 0) return std::vector<KeyCode>{};
    if (!typed) {
      swallowKnown_ = false;
      return std::nullopt;
    }
    // A press that types some other character (AltGr, a dead key) is that character.
    if (*typed != 0 && !isOwn(*typed, entry->own)) return std::vector<KeyCode>{};
    swallow_ = entry->own;
    return std::vector<KeyCode>{code};
  }

  std::optional<std::vector<KeyCode>> textInput(const SDL_TextInputEvent& event, int room) {
    const char32_t swallow = swallow_;
    const bool known = swallowKnown_;
    swallow_ = 0;
    swallowKnown_ = true;
    const std::optional<std::vector<char32_t>> characters =
        decodeText(event.text, sizeof event.text);
    if (!characters || !known) return std::nullopt;
    std::vector<KeyCode> codes;
    for (std::size_t i = 0; i < characters->size() && static_cast<int>(codes.size()) < room; ++i) {
      const char32_t c = (*characters)[i];
      if (i == 0 && isOwn(c, swallow)) continue;  // the press already gave its code
      const auto found = codePage437().find(c);
      if (found != codePage437().end()) codes.push_back(found->second);
    }
    return codes;
  }

 private:
  char32_t swallow_ = 0;
  bool swallowKnown_ = true;
};

// The first character of the first text event among `queued` before any key event: 0 when
// there is none, nothing when that text is not valid UTF-8.
std::optional<char32_t> textBehind(const SDL_Event* queued, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (queued[i].type == SDL_TEXTINPUT) {
      const auto characters = decodeText(queued[i].text.text, sizeof queued[i].text.text);
      if (!characters) return std::nullopt;
      return characters->empty() ? 0 : characters->front();
    }
    if (queued[i].type == SDL_KEYDOWN || queued[i].type == SDL_KEYUP) break;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// The target
// ---------------------------------------------------------------------------------------

SDL_Keycode keyFrom(fuzz::Input& in) {
  const std::uint8_t k = in.byte();
  if (k < 128) return k;
  if (k == 255) return in.int32();
  return SDL_SCANCODE_TO_KEYCODE(k - 128 + SDL_SCANCODE_A);
}

SDL_Event eventFrom(fuzz::Input& in, std::uint8_t kind) {
  SDL_Event event{};
  if (kind & 1) {
    event.type = SDL_TEXTINPUT;
    const std::size_t length = in.byte() % (sizeof event.text.text + 1);
    const std::size_t taken = std::min(length, in.left());
    std::memcpy(event.text.text, in.take(taken), taken);
  } else {
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = keyFrom(in);
    event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
    event.key.keysym.mod = static_cast<Uint16>(in.byte() | in.byte() << 8);
    event.key.repeat = in.byte() & 1;
  }
  return event;
}

// Translates one event with both the translator and the model and compares.
void translate(screen::SdlKeyTranslator& translator, TranslationModel& model,
               const SDL_Event& event, std::optional<char32_t> typed, int room) {
  // Exactly `room` codes of space: the sanitizer sees any write past them.
  const std::unique_ptr<KeyCode[]> codes(new KeyCode[room > 0 ? room : 1]);
  KeyCode* target = room > 0 ? codes.get() : nullptr;
  const bool key = event.type == SDL_KEYDOWN;
  const int written = key ? translator.keyDown(event.key, target, room)
                          : translator.textInput(event.text, target, room);
  FUZZ_CHECK(written >= 0 && written <= room, "%d codes written with room for %d", written, room);
  for (int i = 0; i < written; ++i) {
    const KeyCode code = codes[i];
    const bool character = code >= 1 && code <= 255;
    const bool extended = (code & 0xFF) == 0xFF && (code >> 8) >= 1 && (code >> 8) <= 255;
    FUZZ_CHECK(character || extended, "code %d (0x%x) is no key code", code, code);
  }
  const std::optional<std::vector<KeyCode>> expected =
      key ? model.keyDown(event.key, typed, room) : model.textInput(event.text, room);
  if (!expected) return;
  const std::vector<KeyCode> got(codes.get(), codes.get() + written);
  FUZZ_CHECK(got == *expected,
             "%s (key 0x%x, modifiers 0x%x) gave %d codes, the first 0x%x; the table says %zu, "
             "the first 0x%x",
             key ? "a key press" : "a text", key ? event.key.keysym.sym : 0,
             key ? event.key.keysym.mod : 0, written, written > 0 ? got[0] : 0, expected->size(),
             expected->empty() ? 0 : expected->front());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Only the event queue: the translator looks into it, and no display is needed.
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  screen::SdlKeyTranslator translator;
  TranslationModel model;
  const int room = in.byte() % 9;
  while (!in.empty()) {
    const std::uint8_t kind = in.byte();
    if (kind & 2) {
      // Through SDL's queue: a run of events queued together, then taken in order.
      const int count = 1 + (kind >> 2) % 4;
      SDL_Event queued[4];
      int pushed = 0;
      for (int i = 0; i < count && !in.empty(); ++i) {
        queued[pushed] = eventFrom(in, in.byte());
        if (SDL_PushEvent(&queued[pushed]) == 1) ++pushed;
      }
      SDL_Event event;
      int taken = 0;
      while (SDL_PollEvent(&event) == 1) {
        if (event.type != SDL_KEYDOWN && event.type != SDL_TEXTINPUT) continue;
        FUZZ_CHECK(taken < pushed && event.type == queued[taken].type,
                   "SDL's queue gave back event %d of %d out of order", taken, pushed);
        ++taken;
        translate(translator, model, event,
                  textBehind(queued + taken, static_cast<std::size_t>(pushed - taken)), room);
      }
    } else {
      translate(translator, model, eventFrom(in, kind), 0, room);
    }
  }
  return 0;
}

// --hotkey as people type it: the bindings that are taken, spelt one way
// whatever the case, the ones that are not with the bad word named, and the
// request that carries them to the running instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/HotkeyBinding.h"

namespace {

using cmdline::Kind;

// Each spelling goes through the whole command line, and its canonical form is then parsed again
// on its own. A row so checks what is taken, how it is spelt afterwards and which keys it stands
// for.
TEST(HotkeyLine, GoodBindingsAreSpeltOneWay) {
  const struct {
    std::string written, canonical;
    // The modifiers are the RegisterHotKey bits: Alt 1, Ctrl 2, Shift 4, Win 8. Ctrl+Alt is
    // therefore 0x3 and all four together 0xF. The second number is the virtual key code, such as
    // 0x70 for F1 and 0x87 for F24.
    hotkey::Keys keys;  // vk 0: unbinds
  } cases[] = {
      {"toggle:icons=Ctrl+Alt+H", "toggle:icons=Ctrl+Alt+H", {0x3, 'H'}},
      {"TOGGLE:Icons=ctrl+ALT+h", "toggle:icons=Ctrl+Alt+H", {0x3, 'H'}},
      // Modifiers in any order, written in one.
      {"hide:icons,taskbar=Win+Shift+Alt+Ctrl+1",
       "hide:icons,taskbar=Ctrl+Alt+Shift+Win+1",
       {0xF, '1'}},
      {"show:start,switchbar,quicklaunch,clock=Ctrl+F1",
       "show:start,switchbar,quicklaunch,clock=Ctrl+F1",
       {0x2, 0x70}},
      {"menu=Shift+f24", "menu=Shift+F24", {0x4, 0x87}},
      {"Menu=F13", "menu=F13", {0, 0x7C}},
      {"menu=pause", "menu=Pause", {0, 0x13}},
      {"toggle:clock=Alt+Space", "toggle:clock=Alt+Space", {0x1, 0x20}},
      {"toggle:clock=Alt+home", "toggle:clock=Alt+Home", {0x1, 0x24}},
      {"toggle:clock=Alt+END", "toggle:clock=Alt+End", {0x1, 0x23}},
      {"toggle:clock=Alt+Insert", "toggle:clock=Alt+Insert", {0x1, 0x2D}},
      {"toggle:clock=Alt+Delete", "toggle:clock=Alt+Delete", {0x1, 0x2E}},
      {"toggle:clock=Alt+PageUp", "toggle:clock=Alt+PageUp", {0x1, 0x21}},
      {"toggle:clock=Alt+pagedown", "toggle:clock=Alt+PageDown", {0x1, 0x22}},
      {"toggle:clock=Ctrl+9", "toggle:clock=Ctrl+9", {0x2, '9'}},
      {"toggle:clock=Ctrl+F12", "toggle:clock=Ctrl+F12", {0x2, 0x7B}},
      {"toggle:icons=", "toggle:icons=", {0, 0}},
      {"MENU=", "menu=", {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const cmdline::Parsed parsed = cmdline::Parse({"--hotkey", c.written});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    ASSERT_EQ(parsed.commands.size(), 1u);
    EXPECT_EQ(parsed.commands[0].kind, Kind::Hotkey);
    EXPECT_EQ(parsed.commands[0].binding, c.canonical);
    // The canonical text is parsed here, not the typed one, so a spelling that the parser gives
    // out but would not take back fails the row. The registry and the request both carry this
    // spelling.
    const auto binding = hotkey::ParseBinding(c.canonical);
    ASSERT_TRUE(binding.value);
    if (c.keys.vk) {
      ASSERT_TRUE(binding.value->keys);
      EXPECT_EQ(*binding.value->keys, c.keys);
    } else {
      EXPECT_FALSE(binding.value->keys);
    }
  }
}

// The bad word is quoted as typed, case and blanks included. It is the single word at fault where
// there is one, as J in Ctrl+H+J, and the whole key text where a key or a word is lacking, as in
// Ctrl+Alt or Ctrl++H.
TEST(HotkeyLine, BadBindingsNameTheBadWord) {
  const struct {
    std::vector<std::string> args;
    std::string badWord;
  } cases[] = {
      {{"--hotkey", "toggle:icons=Ctrl+Alt"}, "Ctrl+Alt"},  // no key
      {{"--hotkey", "fly=Ctrl+F"}, "fly"},
      {{"--hotkey", "toggle=Ctrl+F"}, "toggle"},
      {{"--hotkey", "toggle:=Ctrl+F"}, ""},
      {{"--hotkey", "toggle:icns=Ctrl+F"}, "icns"},
      {{"--hotkey", "toggle:icons,icons=Ctrl+F"}, "icons"},
      {{"--hotkey", "menu:icons=Ctrl+F"}, "menu"},
      {{"--hotkey", "toggle:icons"}, "toggle:icons"},  // no "="
      {{"--hotkey", "toggle:icons=H"}, "H"},           // no modifier
      {{"--hotkey", "toggle:icons=F12"}, "F12"},       // F13 on need none, F12 does
      {{"--hotkey", "toggle:icons=Space"}, "Space"},
      {{"--hotkey", "toggle:icons=Ctrl+Ctrl+H"}, "Ctrl"},
      {{"--hotkey", "toggle:icons=Ctrl+H+J"}, "J"},
      {{"--hotkey", "toggle:icons=Ctrl+H+Alt"}, "Alt"},  // the key comes last
      {{"--hotkey", "toggle:icons=Ctrl+Hyper"}, "Hyper"},
      {{"--hotkey", "toggle:icons=Ctrl+F25"}, "F25"},
      {{"--hotkey", "toggle:icons=Ctrl+F0"}, "F0"},
      {{"--hotkey", "toggle:icons=Ctrl+F01"}, "F01"},
      {{"--hotkey", "toggle:icons=Ctrl+-"}, "-"},
      {{"--hotkey", "toggle:icons=Ctrl++H"}, "Ctrl++H"},
      {{"--hotkey", "toggle:icons=Ctrl+"}, "Ctrl+"},
      {{"--hotkey", "toggle:icons=Ctrl+Alt+H="}, "H="},
      {{"--hotkey", "toggle:icons= Ctrl+H"}, " Ctrl"},
      {{"--hotkey"}, "--hotkey"},
      {{"--hotkeys", "toggle:icons=Ctrl+H"}, "toggle:icons=Ctrl+H"},
      // Two actions on the same keys, however they are written.
      {{"--hotkey", "toggle:icons=Ctrl+Alt+H", "--hotkey", "show:clock=alt+ctrl+h"},
       "show:clock=alt+ctrl+h"},
      {{"--hotkey", "menu=F13", "--hide", "clock", "--hotkey", "hide:clock=f13"}, "hide:clock=f13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const cmdline::Parsed parsed = cmdline::Parse(c.args);
    EXPECT_FALSE(parsed.ok());
    // One bad binding drops the whole line: in the last row menu=F13 and --hide clock are both
    // good, and still no command is left to run.
    EXPECT_TRUE(parsed.commands.empty());
    EXPECT_EQ(parsed.badWord, c.badWord);
    EXPECT_NE(parsed.error.find("\"" + c.badWord + "\""), std::string::npos) << parsed.error;
  }
}

// Each message says once which option it is about.
TEST(HotkeyLine, AnUnknownNameInAnActionIsSaidOnce) {
  // The last spelling unbinds: the names are checked even where no keys follow the equals sign.
  for (const char* written : {"toggle:bogus=Ctrl+H", "HIDE:icons,bogus=Ctrl+H", "show:bogus="}) {
    const cmdline::Parsed parsed = cmdline::Parse({"--hotkey", written});
    ASSERT_FALSE(parsed.ok()) << written;
    EXPECT_EQ(parsed.badWord, "bogus");
    // The whole message is compared, since a search for a part would not notice the option being
    // named twice.
    EXPECT_EQ(parsed.error,
              "unknown name \"bogus\" (names: " + ElementNameList() + "), for --hotkey");
  }
}

// A line is taken in order, as the same commands one after another are:
// keys freed earlier in the line may go to another action, and keys bound
// earlier may not.
TEST(HotkeyLine, OneLineIsCheckedInOrder) {
  // Ctrl+Alt+H is freed by an unbinding in the first row and by a move to J in the second. The
  // fourth row unbinds before show:icons takes the keys, which frees nothing for the toggle:icons
  // that follows, and the fifth unbinds after the clash, which is too late.
  const struct {
    std::vector<std::string> bindings;
    bool ok;
  } cases[] = {
      {{"toggle:icons=Ctrl+Alt+H", "toggle:icons=", "show:icons=Ctrl+Alt+H"}, true},
      {{"toggle:icons=Ctrl+Alt+H", "toggle:icons=Ctrl+Alt+J", "show:icons=Ctrl+Alt+H"}, true},
      {{"toggle:icons=Ctrl+Alt+H", "toggle:icons=", "show:icons=Ctrl+Alt+H", "menu=Ctrl+Alt+H"},
       false},
      {{"toggle:icons=", "show:icons=Ctrl+Alt+H", "toggle:icons=Ctrl+Alt+H"}, false},
      {{"toggle:icons=Ctrl+Alt+H", "show:icons=Ctrl+Alt+H", "toggle:icons="}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args;
    for (const std::string& b : c.bindings) args.insert(args.end(), {"--hotkey", b});
    const cmdline::Parsed parsed = cmdline::Parse(args);
    EXPECT_EQ(parsed.ok(), c.ok) << ::testing::PrintToString(c.bindings) << parsed.error;
    if (!c.ok) {
      EXPECT_NE(parsed.error.find("binds already"), std::string::npos) << parsed.error;
    }
  }
}

TEST(HotkeyLine, TheSameActionMayBeBoundAgainAndUnboundInOneLine) {
  const cmdline::Parsed parsed =
      cmdline::Parse({"--hotkey", "toggle:icons=Ctrl+Alt+H", "--hotkey", "toggle:icons=ctrl+alt+h",
                      "--hotkey", "toggle:icons=", "--hotkeys"});
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  // Repeats are kept as separate commands, not folded into one, so the order of the line survives.
  EXPECT_EQ(parsed.commands.size(), 4u);
  // A binding can be carried out by a first start, which brings the program up; a listing has
  // nothing to list unless an instance runs.
  EXPECT_FALSE(cmdline::NeedsRunningInstance({parsed.commands[0]}));
  EXPECT_TRUE(cmdline::NeedsRunningInstance({parsed.commands[3]}));
}

TEST(HotkeyLine, ARequestCarriesTheBindingsAsWrittenTheOneWay) {
  const cmdline::Parsed parsed =
      cmdline::Parse({"--hotkey", "TOGGLE:ICONS=ctrl+alt+h", "--hotkey", "menu=", "--hotkeys",
                      "--hotkey", "show:icons,clock=Win+PageUp"});
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  const std::string request = cmdline::EncodeRequest(parsed.commands);
  // The request is a header line and then one option to a line. The equals sign of "menu=" has to
  // travel, as it is what makes the line an unbinding.
  EXPECT_EQ(request,
            "Nimbrel! 2000 request 1\n--hotkey toggle:icons=Ctrl+Alt+H\n--hotkey menu=\n"
            "--hotkeys\n--hotkey show:icons,clock=Win+PageUp\n");
  const auto decoded = cmdline::DecodeRequest(cmdline::kRequestTag, request.data(), request.size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, parsed.commands);

  // Only the one spelling travels, and a line is whole.
  const std::string header = "Nimbrel! 2000 request 1\n";
  // The decoder is stricter than the command line: typed case and modifier order, which Parse
  // takes, are refused here. Also refused are an option split over two lines, two options on one
  // line, and a clash between lines that are each good alone.
  for (const std::string& text :
       {header + "--hotkey toggle:icons=ctrl+alt+h\n",
        header + "--hotkey toggle:icons=Alt+Ctrl+H\n",
        header + "--hotkey\ntoggle:icons=Ctrl+Alt+H\n", header + "--hotkey toggle:icons=Ctrl+Alt\n",
        header + "--hotkeys --hotkey\n",
        header + "--hotkey toggle:icons=Ctrl+Alt+H\n--hotkey hide:clock=Ctrl+Alt+H\n"})
    EXPECT_FALSE(cmdline::DecodeRequest(cmdline::kRequestTag, text.data(), text.size())) << text;
}

TEST(HotkeyLine, ManyBindingsStillKeepTheRequestBound) {
  // 40 bindings of 40 bytes and more do not fit in one request.
  std::vector<std::string> args;
  // The letters start again at A after 26 bindings, but the action is the same throughout and may
  // be bound again, so no clash of keys hides the size limit. A line is 61 bytes with its option
  // and line end, and 40 of them make 2440.
  for (int i = 0; i < 40; ++i) {
    args.push_back("--hotkey");
    args.push_back("toggle:icons,start,switchbar,quicklaunch=Ctrl+Alt+" +
                   std::string(1, static_cast<char>('A' + i % 26)));
  }
  const cmdline::Parsed parsed = cmdline::Parse(args);
  EXPECT_FALSE(parsed.ok());
  EXPECT_NE(parsed.error.find("too many"), std::string::npos) << parsed.error;
}

}  // namespace

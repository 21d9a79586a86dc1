// The command line as a table of what people type, and the request format
// the running instance accepts from another process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

using cmdline::Command;
using cmdline::Element;
using cmdline::Kind;

// Builds the expected command for the options that take a list of elements. The elements keep the
// order given here, so a parser that sorts them would fail the table. Fields the kind does not use
// stay at Command's defaults, and the parser is expected to leave them so too.
Command Elements(Kind kind, std::vector<Element> elements) {
  Command c;
  c.kind = kind;
  c.elements = std::move(elements);
  return c;
}
// For the on/off options: `on` carries the value, and the list, colour and seconds stay at their
// defaults.
Command Switch(Kind kind, bool on) {
  Command c;
  c.kind = kind;
  c.on = on;
  return c;
}
// std::nullopt stands for "transparent". It is not the same as 0u, which is the colour black from
// "#000000".
Command Colour(Kind kind, std::optional<std::uint32_t> color) {
  Command c;
  c.kind = kind;
  c.color = color;
  return c;
}
// Builds on Elements and adds the time, which is in seconds whatever unit was typed: "10m" is
// expected as 600.
Command Idle(std::vector<Element> elements, std::uint32_t seconds) {
  Command c = Elements(Kind::IdleHide, std::move(elements));
  c.seconds = seconds;
  return c;
}
// For commands that carry nothing but their kind. "--idle-hide off" is one too: an IdleHide
// command with no elements and no time set.
Command Plain(Kind kind) {
  Command c;
  c.kind = kind;
  return c;
}

// One accepted line: the arguments after the program's name, and the whole list of commands they
// must give, in the same order.
struct Good {
  std::vector<std::string> args;
  std::vector<Command> commands;
};

TEST(CommandLine, GoodLinesGiveTheirCommandsInOrder) {
  // Colours are typed as RRGGBB but kept with red in the low byte, so "#FF8000" becomes
  // 0x000080FF. A repeated element in an idle rule counts once, at its first place:
  // "icons,clock,icons=1440m" gives icons, clock and 1440 * 60 = 86400 seconds, the upper limit.
  // Repeated options are not merged; both double-click switches stay, in order.
  const Good cases[] = {
      {{}, {}},
      {{"--hide", "start,clock"}, {Elements(Kind::Hide, {seStartButton, seTrayClock})}},
      {{"--show", "icons,start,switchbar,quicklaunch,clock,taskbar"},
       {Elements(Kind::Show, {seDesktop, seStartButton, seAppSwitchBar, seQuickLaunch, seTrayClock,
                              seTaskBar})}},
      {{"--toggle", "taskbar"}, {Elements(Kind::Toggle, {seTaskBar})}},
      {{"--arrows", "on", "--autostart", "off"},
       {Switch(Kind::Arrows, true), Switch(Kind::Autostart, false)}},
      {{"--label-text", "#FF8000"}, {Colour(Kind::LabelText, 0x000080FF)}},
      {{"--label-text", "#0a0B0c"}, {Colour(Kind::LabelText, 0x000C0B0A)}},
      {{"--label-back", "transparent"}, {Colour(Kind::LabelBack, std::nullopt)}},
      {{"--label-back", "#000000"}, {Colour(Kind::LabelBack, 0u)}},
      {{"--hide", "clock", "--status", "--close"},
       {Elements(Kind::Hide, {seTrayClock}), Plain(Kind::Status), Plain(Kind::Close)}},
      {{"--help"}, {Plain(Kind::Help)}},
      // Element names in any case, as hotkey actions take them.
      {{"--hide", "ICONS"}, {Elements(Kind::Hide, {seDesktop})}},
      {{"--toggle", "Start,clock,TaskBar"},
       {Elements(Kind::Toggle, {seStartButton, seTrayClock, seTaskBar})}},
      {{"--show", "QuickLaunch,SWITCHBAR"},
       {Elements(Kind::Show, {seQuickLaunch, seAppSwitchBar})}},
      // The idle time: seconds, or with a unit, from 5 s to 24 h.
      {{"--idle-hide", "icons=5"}, {Idle({seDesktop}, 5)}},
      {{"--idle-hide", "icons,clock=90s"}, {Idle({seDesktop, seTrayClock}, 90)}},
      {{"--idle-hide", "taskbar,icons=10m"}, {Idle({seTaskBar, seDesktop}, 600)}},
      {{"--idle-hide", "icons=24h"}, {Idle({seDesktop}, 86400)}},
      {{"--idle-hide", "start=86400"}, {Idle({seStartButton}, 86400)}},
      {{"--idle-hide", "icons,clock,icons=1440m"}, {Idle({seDesktop, seTrayClock}, 86400)}},
      {{"--idle-hide", "off"}, {Plain(Kind::IdleHide)}},
      {{"--desktop-double-click", "on", "--desktop-double-click", "off"},
       {Switch(Kind::DesktopDoubleClick, true), Switch(Kind::DesktopDoubleClick, false)}},
  };
  for (const Good& c : cases) {
    const cmdline::Parsed parsed = cmdline::Parse(c.args);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.commands, c.commands) << ::testing::PrintToString(c.args);
  }
}

// One refused line and the word to blame for it. That word is the smallest part at fault as typed,
// such as one name of a list or the time after "=", and it may be empty.
struct Bad {
  std::vector<std::string> args;
  std::string badWord;
};

TEST(CommandLine, BadLinesNameTheBadWord) {
  // An option without its value is blamed itself, while an empty name in a list or an empty time
  // gives the empty word. Option names, "on", "off" and units must be lower case, unlike element
  // names. Nothing may follow "--close". The idle limits apply after conversion: "1441m" is 86460
  // seconds, over 86400. The twenty-digit time does not fit 64 bits, so it must be refused rather
  // than wrap into the range.
  const Bad cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"-hide", "start"}, "-hide"},
      {{"--HIDE", "start"}, "--HIDE"},
      {{"hide"}, "hide"},
      {{"--hide", "startbutton"}, "startbutton"},
      {{"--hide", "start,Clocks"}, "Clocks"},
      {{"--hide", "start,,clock"}, ""},
      {{"--hide", "start,"}, ""},
      {{"--hide", ""}, ""},
      {{"--hide"}, "--hide"},
      {{"--status", "--show"}, "--show"},
      {{"--arrows", "yes"}, "yes"},
      {{"--autostart", "ON"}, "ON"},
      {{"--label-text", "red"}, "red"},
      {{"--label-text", "#12345"}, "#12345"},
      {{"--label-text", "#1234567"}, "#1234567"},
      {{"--label-text", "#12345G"}, "#12345G"},
      {{"--label-text", "transparent"}, "transparent"},
      {{"--label-back", "none"}, "none"},
      {{"--close", "--status"}, "--status"},
      {{"--status", "extra"}, "extra"},
      // A bad word after good ones still stops the whole line.
      {{"--hide", "start", "--bogus"}, "--bogus"},
      {{"--idle-hide", "icons=2"}, "2"},
      {{"--idle-hide", "icons=4s"}, "4s"},
      {{"--idle-hide", "icons=86401"}, "86401"},
      {{"--idle-hide", "icons=25h"}, "25h"},
      {{"--idle-hide", "icons=1441m"}, "1441m"},
      {{"--idle-hide", "icons=0"}, "0"},
      {{"--idle-hide", "icons=5x"}, "5x"},
      {{"--idle-hide", "icons=5S"}, "5S"},
      {{"--idle-hide", "icons=5 s"}, "5 s"},
      {{"--idle-hide", "icons=-5"}, "-5"},
      {{"--idle-hide", "icons=m"}, "m"},
      {{"--idle-hide", "icons="}, ""},
      {{"--idle-hide", "icons=99999999999999999999h"}, "99999999999999999999h"},
      {{"--idle-hide", "fly=60"}, "fly"},
      {{"--idle-hide", "=60"}, ""},
      {{"--idle-hide", "icons"}, "icons"},
      {{"--idle-hide", "Off"}, "Off"},
      {{"--idle-hide"}, "--idle-hide"},
      {{"--desktop-double-click", "maybe"}, "maybe"},
      {{"--desktop-double-click"}, "--desktop-double-click"},
  };
  // Each word here is good; only the total is too long. As a request it would take 24 bytes of
  // header and 120 lines of 9, which is 1104, already past the bound of 1024. The word blamed is
  // the last of the line, not the one that crossed the bound.
  std::vector<std::string> tooMany(120, "--status");
  tooMany.push_back("--close");
  const Bad tooLong{tooMany, "--close"};
  std::vector<Bad> all(std::begin(cases), std::end(cases));
  all.push_back(tooLong);
  for (const Bad& c : all) {
    const cmdline::Parsed parsed = cmdline::Parse(c.args);
    EXPECT_FALSE(parsed.ok()) << ::testing::PrintToString(c.args);
    // A refused line gives no commands at all, so the "--hide start" before "--bogus" cannot be
    // carried out by half.
    EXPECT_TRUE(parsed.commands.empty()) << ::testing::PrintToString(c.args);
    EXPECT_EQ(parsed.badWord, c.badWord) << ::testing::PrintToString(c.args);
    EXPECT_NE(parsed.error.find("\"" + c.badWord + "\""), std::string::npos)
        << "the message names the word: " << parsed.error;
  }
}

// However long the word typed, the message quotes at most a line of it,
// and no control character.
TEST(CommandLine, AMessageQuotesAtMostALineOfTheBadWord) {
  // The text is 5 + 3000 * 6 = 18005 characters and every name in it is valid, so only the length
  // can refuse it. Repeated names in "--hide" therefore do count towards the length.
  std::string names = "icons";
  for (int i = 0; i < 3000; ++i) names += ",start";
  const struct {
    std::vector<std::string> args;
    std::string quotedStart;  // what the quote begins with
  } cases[] = {
      {{std::string(30000, 'x')}, "\"xxxx"},
      {{"--hide", "start," + std::string(30000, 'y')}, "\"yyyy"},
      {{"--label-text", "#" + std::string(30000, '1')}, "\"#111"},
      {{"--hotkey", "toggle:icons=Ctrl+" + std::string(30000, 'K')}, "\"KKKK"},
      {{"--hide", names}, "\"icons,start"},  // 3,001 names: too long a request
      {{"--bogus\x1b[2Jword"}, "\"--bogus?[2Jword\""},
  };
  for (const auto& c : cases) {
    const cmdline::Parsed parsed = cmdline::Parse(c.args);
    SCOPED_TRACE(parsed.error.substr(0, 200));
    EXPECT_FALSE(parsed.ok());
    EXPECT_LE(parsed.error.size(), 200u);
    EXPECT_NE(parsed.error.find(c.quotedStart), std::string::npos);
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there and be
    // taken for a control character.
    for (char ch : parsed.error) EXPECT_GE(static_cast<unsigned char>(ch), ' ');
  }
  // The cut comes after 64 characters: 65 become 64 and "...", while exactly 64 are quoted whole.
  EXPECT_EQ(cmdline::Quoted(std::string(65, 'z')), "\"" + std::string(64, 'z') + "...\"");
  EXPECT_EQ(cmdline::Quoted(std::string(64, 'z')), "\"" + std::string(64, 'z') + "\"");
}

TEST(CommandLine, OnlyStatusAndCloseNeedARunningInstance) {
  // Only the commands are passed on, and a line that fails to parse has none, just like the empty
  // line. Lines used here must therefore be valid, or a false answer proves nothing.
  auto needs = [](std::vector<std::string> args) {
    return cmdline::NeedsRunningInstance(cmdline::Parse(args).commands);
  };
  EXPECT_TRUE(needs({"--status"}));
  EXPECT_TRUE(needs({"--hide", "clock", "--close"}));
  EXPECT_FALSE(needs({}));
  EXPECT_FALSE(needs({"--hide", "clock", "--arrows", "on"}));
}

TEST(CommandLine, StatusHasOneLinePerSettingInItsOwnWords) {
  cmdline::Status s;
  // A set bit means hidden. The whole taskbar, the main one and the others have bits of their own,
  // and each is set here because FormatStatus is expected to print each from its own bit.
  s.hidden.set(seStartButton).set(seTaskBar).set(seMainTaskBar).set(seOtherTaskBars);
  s.autostart = true;
  s.labelText = 0x00FFFFFF;
  s.labelBack = 0x000080FF;
  // The text is compared whole, so this fixes the order of the lines as well as their words. With
  // no hotkeys and no skipped values there are no lines for them, not even empty ones.
  EXPECT_EQ(cmdline::FormatStatus(s),
            "icons=shown\nstart=hidden\nswitchbar=shown\nquicklaunch=shown\nclock=shown\n"
            "taskbar=hidden\nmaintaskbar=hidden\nothertaskbars=hidden\ntray=shown\narrows="
            "off\nautostart=on\n"
            "label-text=#FFFFFF\nlabel-back=#FF8000\n"
            "idle-hide=off\ndesktop-double-click=off\nidle-hidden=none\n");
  s.labelBack.reset();
  EXPECT_NE(cmdline::FormatStatus(s).find("\nlabel-back=transparent\n"), std::string::npos);
  // The clean screen comes last, after the hotkeys, with the skipped values.
  s.hotkeys = {"menu=Ctrl+Alt+M"};
  s.idleHide = cmdline::IdleRuleText(cmdline::Parse({"--idle-hide", "clock,icons=5m"}).commands[0]);
  s.desktopDoubleClick = true;
  s.idleHidden = "clock";
  s.cleanScreenSkipped = {"Clean screen\\IdleHide=x (skipped: why)"};
  const std::string text = cmdline::FormatStatus(s);
  // The comparison runs from the first hotkey to the end of the text, so it also proves that
  // nothing follows the skipped values.
  EXPECT_EQ(text.substr(text.find("\nmenu=")),
            "\nmenu=Ctrl+Alt+M\nidle-hide=clock,icons=300\ndesktop-double-click=on\n"
            "idle-hidden=clock\nClean screen\\IdleHide=x (skipped: why)\n");
  EXPECT_EQ(cmdline::IdleRuleText(cmdline::Parse({"--idle-hide", "off"}).commands[0]), "off");
}

TEST(CommandLine, ColoursReadAndWriteAsRgbOverTheBgrValue) {
  // 0x00123456 and 0x000000FF read differently with their bytes reversed, so a swap made on one
  // side only shows here. A swap made on both sides would cancel out, which is why the check after
  // the loop compares with a fixed text.
  for (std::uint32_t c : {0x00000000u, 0x00123456u, 0x00FFFFFFu, 0x000000FFu}) {
    EXPECT_EQ(cmdline::ParseColor(cmdline::FormatColor(c)), c);
  }
  EXPECT_EQ(cmdline::FormatColor(0x000000FF), "#FF0000");  // red is the low byte
}

// Gives no value for a refused request and an empty list for a valid one without commands; the
// tests rely on that difference. The size is passed on its own, so a NUL within the text reaches
// the decoder.
std::optional<std::vector<Command>> Decode(const std::string& text,
                                           std::uint64_t tag = cmdline::kRequestTag) {
  return cmdline::DecodeRequest(tag, text.data(), text.size());
}

TEST(CommandLine, ARequestCarriesExactlyTheParsedCommands) {
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"--hide", "start,clock", "--status"},
      {"--label-back", "transparent", "--label-text", "#A0B0C0", "--arrows", "off"},
      {"--toggle", "taskbar,icons", "--autostart", "on", "--close"},
      {"--idle-hide", "clock,icons=2h", "--desktop-double-click", "on", "--idle-hide", "off"},
  };
  for (const auto& args : lines) {
    const auto commands = cmdline::Parse(args).commands;
    const std::string request = cmdline::EncodeRequest(commands);
    // A refused request has no value and so never equals the list, not even the empty one. The
    // time "2h" makes the trip as 7200 seconds.
    EXPECT_EQ(Decode(request), commands) << request;
  }
  // A plain second start: the header alone, no command.
  EXPECT_EQ(Decode("Nimbrel! 2000 request 1\n"), std::vector<Command>{});
}

TEST(CommandLine, TheRunningInstanceTakesNothingButItsOwnRequests) {
  // Shows first that this request is accepted. The same bytes are refused further down under other
  // tags, so there the tag alone can be the reason.
  const std::string good = cmdline::EncodeRequest(cmdline::Parse({"--hide", "clock"}).commands);
  ASSERT_TRUE(Decode(good));
  const std::string header = "Nimbrel! 2000 request 1\n";
  // The length of 14 is needed: without it the string would end at the NUL and turn into a mere
  // missing line end.
  const std::string withNul = header + std::string("--hide clock\0\n", 14);
  // The decoder is stricter than the command line: it takes only what EncodeRequest would write.
  // Upper-case colour digits, plain seconds and no repeated idle element are required here, though
  // a user may type otherwise. The last case is 24 + 13 + 1024 bytes, over the bound.
  const std::string cases[] = {
      "",
      "--hide clock\n",                           // no header
      "Nimbrel! 2000 request 2\n--hide clock\n",  // another version
      header + "--hide clock",                    // no line end
      header + "--hide startbutton\n",
      header + "--bogus\n",
      header + "--help\n",         // never sent
      header + "--hide\nclock\n",  // a value on a line of its own
      header + "--hide  clock\n",
      header + "--hide clock\r\n",
      header + "--hide clock,\n",
      header + "--label-text #ff0000\n",  // only the written form travels
      header + "--idle-hide icons=5m\n",  // seconds travel, not a unit
      header + "--idle-hide icons,icons=60\n",
      header + "--idle-hide icons=4\n",
      header + "--desktop-double-click\non\n",
      header + "--close\n--status\n",
      withNul,
      header + "--hide clock\n" + std::string(cmdline::kMaxRequestBytes, '\n'),
  };
  for (const std::string& text : cases) EXPECT_FALSE(Decode(text)) << text;
  EXPECT_FALSE(Decode(good, cmdline::kReplyTag));
  EXPECT_FALSE(Decode(good, 0));
  // A null pointer must be refused even with a size that claims five bytes.
  EXPECT_FALSE(cmdline::DecodeRequest(cmdline::kRequestTag, nullptr, 5));
}

TEST(CommandLine, ARequestMayFillItsBoundButNotOneByteMore) {
  // The header's 24 bytes, 104 lines of 9 and 64 bytes more: the bound exactly.
  std::vector<std::string> args(104, "--status");
  // Four lines of 13 bytes, and "--arrows on" with its line end makes 12: together the 64. With 24
  // + 104 * 9 = 960 before them the request has 1024 bytes. "off" is one letter longer than "on"
  // and makes it 1025.
  for (const char* word :
       {"--hide", "icons", "--show", "icons", "--hide", "clock", "--show", "clock", "--arrows"})
    args.push_back(word);
  std::vector<std::string> full = args, over = args;
  full.push_back("on");
  over.push_back("off");

  const cmdline::Parsed parsed = cmdline::Parse(full);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  const std::string request = cmdline::EncodeRequest(parsed.commands);
  ASSERT_EQ(request.size(), cmdline::kMaxRequestBytes);
  EXPECT_EQ(Decode(request), parsed.commands);

  const cmdline::Parsed tooLong = cmdline::Parse(over);
  EXPECT_FALSE(tooLong.ok());
  EXPECT_EQ(tooLong.badWord, "off");
  // Parse refuses the long line, so it yields no commands to encode. The request is made by hand
  // instead: the last three bytes, "on" and the line end, are replaced. Sender and receiver are
  // thus both held to the same bound.
  const std::string longer = request.substr(0, request.size() - 3) + "off\n";
  ASSERT_EQ(longer.size(), cmdline::kMaxRequestBytes + 1);
  EXPECT_FALSE(Decode(longer));
}

TEST(CommandLine, RepliesAreBoundedText) {
  const std::string status = "clock=hidden\n";
  EXPECT_EQ(cmdline::DecodeReply(cmdline::kReplyTag, status.data(), status.size()), status);
  EXPECT_FALSE(cmdline::DecodeReply(cmdline::kRequestTag, status.data(), status.size()));
  // One byte over the limit, with nothing else wrong in the text.
  const std::string longText(cmdline::kMaxReplyBytes + 1, 'a');
  EXPECT_FALSE(cmdline::DecodeReply(cmdline::kReplyTag, longText.data(), longText.size()));
  // An escape character is refused although the line ends of a status are accepted, so a reply
  // cannot carry terminal sequences.
  const std::string control = "a\x1b[2Jb";
  EXPECT_FALSE(cmdline::DecodeReply(cmdline::kReplyTag, control.data(), control.size()));
}

}  // namespace

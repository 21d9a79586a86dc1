// The registry layer: what it opens, what it raises, and that it closes.
#include <gtest/gtest.h>

#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"
#include "components/registry.h"

using namespace win;
using vcl::ERegistryException;
using vcl::TRegistry;

namespace {

// Runs TRegistry against the simulated registry. Tests seed keys and values through sim.registry,
// act through a TRegistry, then check return values, exceptions, the stored bytes or the journal
// of API calls. Refusals are staged in two ways: the journal fails a chosen call, or a key denies
// writing. Paths resolve under HKEY_CURRENT_USER unless a test sets another root.
class RegistryTest : public support::SimTest {
 protected:
};

TEST_F(RegistryTest, LeadingBackslashStartsAtTheRootAndIsNotPassedOn) {
  sim.registry.CreateKey("HKCU\\Software\\A\\B");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\A", false));
  ASSERT_TRUE(reg.OpenKey("B", false));  // relative to the open key
  // By now Software\A\B is the open key, so this succeeds only if the leading backslash leaves it
  // and starts again from the root.
  ASSERT_TRUE(reg.OpenKey("\\Software\\A\\B", false));
  reg.CloseKey();
  auto opens = sim.journal.Calls("RegOpenKeyExA");
  ASSERT_EQ(opens.size(), 3u);
  EXPECT_EQ(opens[0], "RegOpenKeyExA(HKEY_CURRENT_USER, \"Software\\A\", 0, 0xF003F)");
  EXPECT_NE(opens[1].find("\"B\""), std::string::npos);
  EXPECT_EQ(opens[2], "RegOpenKeyExA(HKEY_CURRENT_USER, \"Software\\A\\B\", 0, 0xF003F)");
}

TEST_F(RegistryTest, OpenWithoutCreateFailsOnMissingKeyAndCreatesNothing) {
  TRegistry reg;
  // The open that must fail comes first, because the later one with create set to true makes the
  // key.
  EXPECT_FALSE(reg.OpenKey("\\Software\\Missing", false));
  EXPECT_FALSE(sim.registry.KeyExists("HKCU\\Software\\Missing"));
  EXPECT_TRUE(reg.OpenKey("\\Software\\Missing", true));
  EXPECT_TRUE(sim.registry.KeyExists("HKCU\\Software\\Missing"));
}

TEST_F(RegistryTest, WriteStringStoresRegSzWithItsNul) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\X", true));
  reg.WriteString("Name", "C:\\Pfad mit Ü");
  reg.WriteString("Empty", "");
  auto v = sim.registry.Value("HKCU\\Software\\X", "Name");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->type, kRegSz);
  // The terminating NUL is part of the stored data, so it is appended as a char; inside a plain
  // literal it would be lost. Ü is expected as the two UTF-8 bytes C3 9C.
  EXPECT_EQ(v->data, std::string("C:\\Pfad mit \xC3\x9C") + '\0');
  EXPECT_EQ(sim.registry.Value("HKCU\\Software\\X", "Empty")->data, std::string(1, '\0'));
}

TEST_F(RegistryTest, ReadStringCases) {
  sim.registry.SetString("HKCU\\Software\\X", "Text", "hello");
  // The length is given because the string would otherwise end at the NUL: 6 characters of %TEMP%,
  // the NUL and 4 of junk make 11.
  sim.registry.SetValue("HKCU\\Software\\X", "Expand", kRegExpandSz,
                        std::string("%TEMP%\0junk", 11));
  // A DWORD type with no data separates the two readers: ReadString returns empty text for it,
  // while ReadStringIfPresent raises.
  sim.registry.SetValue("HKCU\\Software\\X", "ZeroSize", kRegDword, "");
  sim.registry.SetDword("HKCU\\Software\\X", "Number", 7);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\X", false));
  EXPECT_EQ(reg.ReadString("Text"), "hello");
  EXPECT_EQ(reg.ReadString("Expand"), "%TEMP%") << "text ends at the first NUL, unexpanded";
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_EQ(reg.ReadString("ZeroSize"), "") << "an empty value is read as empty text";
  EXPECT_EQ(reg.ReadStringIfPresent("Missing"), std::nullopt);
  EXPECT_EQ(reg.ReadStringIfPresent("Text"), "hello");
  try {
    reg.ReadString("Number");
    // Reached only when nothing was raised; without it a silent success would pass the test.
    FAIL() << "a DWORD must not read as text";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Invalid data type for 'Number'");
  }
  EXPECT_THROW(reg.ReadStringIfPresent("ZeroSize"), ERegistryException);
}

TEST_F(RegistryTest, FailuresRaiseTheExactMessages) {
  // The second argument narrows the failure to calls naming that text, so opening
  // Software\Quillaro below still succeeds.
  sim.journal.Fail("RegSetValueExA", "\"IsShortcut\"");
  sim.journal.Fail("RegCreateKeyExA", "\"Nimbrel! 2000\"");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Quillaro", true));
  try {
    reg.WriteString("IsShortcut", "");
    FAIL();
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'IsShortcut'");
  }
  try {
    reg.CreateKey("Nimbrel! 2000");
    FAIL();
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to create key Nimbrel! 2000");
  }
}

TEST_F(RegistryTest, AnExceptionLeavesNoKeyOpenOnceTheObjectGoes) {
  sim.registry.SetDword("HKCU\\Software\\X", "Number", 7);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\X", false));
    EXPECT_THROW(reg.ReadString("Number"), ERegistryException);
    // The exception itself closes nothing; the key stays open until reg is destroyed at the end of
    // this block.
    EXPECT_EQ(sim.registry.OpenKeyCount(), 1);
  }
  // TearDown checks the count is back to zero.
}

TEST_F(RegistryTest, DeleteKeyTakesSubkeysAndDeleteValueReportsMissing) {
  // The extra level below test makes DeleteKey remove a key that still has a subkey. Its parent
  // Ostrelin must survive, since it is opened afterwards.
  sim.registry.SetString("HKLM\\Software\\Ostrelin\\test\\deeper", "v", "x");
  TRegistry reg;
  reg.SetRootKey(kHkeyLocalMachine);
  EXPECT_TRUE(reg.DeleteKey("\\Software\\Ostrelin\\test\\"));
  EXPECT_FALSE(sim.registry.KeyExists("HKLM\\Software\\Ostrelin\\test"));
  EXPECT_TRUE(sim.registry.KeyExists("HKLM\\Software\\Ostrelin"));
  ASSERT_TRUE(reg.OpenKey("\\Software\\Ostrelin", false));
  EXPECT_FALSE(reg.DeleteValue("nothing"));
}

TEST_F(RegistryTest, WriteRefusalFollowsTheKeyTree) {
  sim.registry.CreateKey("HKLM\\Software");
  // The denial is set on the root alone, yet creating two levels below Software must fail and
  // leave not even the first of them behind.
  sim.registry.DenyWrite("HKLM");
  TRegistry reg;
  reg.SetRootKey(kHkeyLocalMachine);
  EXPECT_FALSE(reg.OpenKey("\\Software\\Ostrelin\\test\\", true));
  EXPECT_FALSE(sim.registry.KeyExists("HKLM\\Software\\Ostrelin"));
  // Without this the open would ask for the default access, which includes writing.
  reg.SetAccess(kKeyRead);
  EXPECT_TRUE(reg.OpenKey("\\Software", false)) << "reading stays possible";
}

}  // namespace

// TXWinReboot: the flag word or power call for each operation, and the
// shutdown privilege switched on before and off after, always.
#include <gtest/gtest.h>

#include "platform/sim/sim_windows.h"
#include "tests/support/journal_names.h"
#include "tests/support/sim_test.h"
#include "power/XReboot.h"

using namespace win;

namespace {

// Compares every system call made by Execute with an expected list, so a missing, extra or
// misplaced step fails. Privilege builds the five calls that switch the privilege, and Around puts
// the operation between the enabling and the disabling set. The constructor's hook adds what the
// journal cannot show: whether the privilege was really on during the operation. Failure tests arm
// the journal before calling Execute.
class XRebootTest : public support::SimTest {
 protected:
  // Remembers whether the privilege was on at the moment of the operation.
  XRebootTest() {
    // Execute switches the privilege off before it returns, so the state has to be sampled from
    // inside the operation.
    sim.system.onShutdown = [this] {
      privilegeAtOperation = sim.system.ShutdownPrivilegeEnabled();
    };
  }
  // The journal with each token handle written as <token>.
  std::vector<std::string> Journal() const {
    support::JournalNaming naming;
    // Handle values are not fixed, so they are replaced by a name before the lists are compared.
    naming.sources = {{"OpenProcessToken", "<token>"}};
    return support::NamedJournal(sim.journal.Lines(), naming);
  }

  // False also when no operation ran, so tests expecting false rely on the journal comparison to
  // show that it did.
  bool privilegeAtOperation = false;
};

// An attribute of 2 enables the privilege and 0 disables it; the other four calls are the same
// both times.
std::vector<std::string> Privilege(int attributes) {
  return {"GetCurrentProcess()", "OpenProcessToken(0xFFFFFFFFFFFFFFFF, 0x28)",
          "LookupPrivilegeValueA(NULL, \"SeShutdownPrivilege\")",
          "AdjustTokenPrivileges(<token>, FALSE, {1, luid 19, attr " + std::to_string(attributes) +
              "}, 16, prev, retlen 0)",
          "CloseHandle(<token>)"};
}

std::vector<std::string> Around(const std::string& operation) {
  // Five calls, the operation, then five more: a complete run has eleven journal lines.
  auto out = Privilege(2);
  out.push_back(operation);
  for (auto& s : Privilege(0)) out.push_back(s);
  return out;
}

TEST_F(XRebootTest, DefaultsAndPublishedProperties) {
  TXWinReboot r(nullptr);
  EXPECT_EQ(r.Operation(), roReboot);
  EXPECT_FALSE(r.PowerOff());
  EXPECT_FALSE(r.ForceTerminateProcesses());
  EXPECT_TRUE(sim.journal.Lines().empty());

  const auto* op = r.FindProperty("Operation");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->kind, vcl::TPropKind::Enumeration);
  EXPECT_EQ(op->identifiers, (std::vector<std::string>{"roLogOff", "roReboot", "roShutDown",
                                                       "roSuspend", "roHibernate"}));
  // Ordinals follow the order of the identifiers above: 1 is roReboot, and the 3 written next is
  // roSuspend.
  EXPECT_EQ(op->getOrdinal(), 1);
  op->setOrdinal(3);
  EXPECT_EQ(r.Operation(), roSuspend);
  r.FindProperty("PowerOff")->setOrdinal(1);
  r.FindProperty("ForceTerminateProcesses")->setOrdinal(1);
  EXPECT_TRUE(r.PowerOff() && r.ForceTerminateProcesses());
  EXPECT_TRUE(sim.journal.Lines().empty()) << "properties have no side effect";

  // A fresh component reboots, nothing more.
  TXWinReboot fresh(nullptr);
  EXPECT_TRUE(fresh.Execute());
  EXPECT_EQ(Journal(), Around("ExitWindowsEx(0x2, 0)"));
  EXPECT_TRUE(privilegeAtOperation);
  EXPECT_FALSE(sim.system.ShutdownPrivilegeEnabled());
}

struct FlagCase {
  TRebootOperation op;
  bool powerOff, force;
  const char* flags;
};

// Each word is the operation's base value (0, 2 or 1) plus 8 for power off and 4 for force: a
// reboot with both gives 2 + 8 + 4 = 14, or 0xE.
const FlagCase kFlagWords[] = {
    {roLogOff, false, false, "0x0"},   {roLogOff, true, false, "0x8"},
    {roLogOff, false, true, "0x4"},    {roLogOff, true, true, "0xC"},
    {roReboot, false, false, "0x2"},   {roReboot, true, false, "0xA"},
    {roReboot, false, true, "0x6"},    {roReboot, true, true, "0xE"},
    {roShutDown, false, false, "0x1"}, {roShutDown, true, false, "0x9"},
    {roShutDown, false, true, "0x5"},  {roShutDown, true, true, "0xD"},
};

TEST_F(XRebootTest, TheTwelveFlagWordsBetweenThePrivilegeSteps) {
  for (const auto& c : kFlagWords) {
    SCOPED_TRACE(std::to_string(c.op) + " powerOff " + std::to_string(c.powerOff) + " force " +
                 std::to_string(c.force));
    // The journal keeps growing across cases, so it is emptied before each exact comparison.
    sim.journal.Clear();
    TXWinReboot r(nullptr);
    r.SetOperation(c.op);
    r.SetPowerOff(c.powerOff);
    r.SetForceTerminateProcesses(c.force);
    EXPECT_TRUE(r.Execute());
    EXPECT_EQ(Journal(), Around(std::string("ExitWindowsEx(") + c.flags + ", 0)"));
    EXPECT_TRUE(sim.journal.Calls("SetSystemPowerState").empty());
    EXPECT_EQ(r.Operation(), c.op) << "properties keep their values";
    EXPECT_EQ(r.PowerOff(), c.powerOff);
  }
}

struct PowerCase {
  TRebootOperation op;
  bool powerOff, force;
  const char* call;
};

// The first argument is TRUE for suspend alone and the second repeats force. Rows differing just
// in powerOff give the same call. The value 7 still fits the enumeration, whose 0 to 4 need three
// bits, and acts like hibernate.
const PowerCase kPowerStates[] = {
    {roSuspend, false, true, "SetSystemPowerState(TRUE, TRUE)"},
    {roSuspend, true, true, "SetSystemPowerState(TRUE, TRUE)"},
    {roSuspend, true, false, "SetSystemPowerState(TRUE, FALSE)"},
    {roHibernate, false, false, "SetSystemPowerState(FALSE, FALSE)"},
    {roHibernate, true, false, "SetSystemPowerState(FALSE, FALSE)"},
    {roHibernate, false, true, "SetSystemPowerState(FALSE, TRUE)"},
    // Anything past the enumeration is a power change too.
    {static_cast<TRebootOperation>(7), true, false, "SetSystemPowerState(FALSE, FALSE)"},
};

TEST_F(XRebootTest, SuspendAndHibernateChangeThePowerStateIgnoringPowerOff) {
  for (const auto& c : kPowerStates) {
    SCOPED_TRACE(c.call);
    sim.journal.Clear();
    TXWinReboot r(nullptr);
    r.SetOperation(c.op);
    r.SetPowerOff(c.powerOff);
    r.SetForceTerminateProcesses(c.force);
    EXPECT_TRUE(r.Execute());
    EXPECT_EQ(Journal(), Around(c.call));
    EXPECT_TRUE(sim.journal.Calls("ExitWindowsEx").empty());
    EXPECT_TRUE(privilegeAtOperation);
  }
}

TEST_F(XRebootTest, ResultIsTheOperationsAndThePrivilegeGoesOffAfterAFailure) {
  TXWinReboot r(nullptr);
  // The call still happens but reports failure; Execute must pass that on and still run the
  // disabling steps.
  sim.system.exitWindowsResult = false;
  EXPECT_FALSE(r.Execute());
  EXPECT_EQ(Journal(), Around("ExitWindowsEx(0x2, 0)"));
  EXPECT_FALSE(sim.system.ShutdownPrivilegeEnabled());

  sim.journal.Clear();
  r.SetOperation(roHibernate);
  sim.system.powerStateResult = false;
  EXPECT_FALSE(r.Execute());
  EXPECT_EQ(Journal(), Around("SetSystemPowerState(FALSE, FALSE)"));
}

TEST_F(XRebootTest, FailedPrivilegeLookupSkipsTheAdjustmentButNotTheOperation) {
  // No count is given, so both lookups fail, before and after the operation. That is why the same
  // shortened list appears on both sides below.
  sim.journal.Fail("LookupPrivilegeValueA", "", 0);
  TXWinReboot r(nullptr);
  r.SetOperation(roShutDown);
  EXPECT_TRUE(r.Execute());
  const std::vector<std::string> noAdjust = {
      "GetCurrentProcess()", "OpenProcessToken(0xFFFFFFFFFFFFFFFF, 0x28)",
      "LookupPrivilegeValueA(NULL, \"SeShutdownPrivilege\")", "CloseHandle(<token>)"};
  std::vector<std::string> expected = noAdjust;
  expected.push_back("ExitWindowsEx(0x1, 0)");
  expected.insert(expected.end(), noAdjust.begin(), noAdjust.end());
  EXPECT_EQ(Journal(), expected);
  EXPECT_FALSE(privilegeAtOperation);
}

TEST_F(XRebootTest, LookupFailingOnlyWhenEnablingStillDisablesAfter) {
  // The final 1 limits the failure to the first lookup.
  sim.journal.Fail("LookupPrivilegeValueA", "", 0, 1);
  TXWinReboot r(nullptr);
  r.SetOperation(roSuspend);
  r.Execute();
  const auto j = Journal();
  // Four enabling calls without the adjustment, the operation and five disabling calls make ten.
  // Index 8 is therefore the fourth disabling call, the adjustment to 0.
  ASSERT_EQ(j.size(), 10u);
  EXPECT_EQ(j[3], "CloseHandle(<token>)");
  EXPECT_EQ(j[4], "SetSystemPowerState(TRUE, FALSE)");
  EXPECT_EQ(j[8], Privilege(0)[3]);
}

TEST_F(XRebootTest, UnopenableTokenStillRunsTheOperationAndClosesNothing) {
  sim.journal.Fail("OpenProcessToken", "", 0);
  TXWinReboot r(nullptr);
  r.SetOperation(roLogOff);
  EXPECT_TRUE(r.Execute());
  // Without a token there is nothing to look up, adjust or close, so each side shrinks to two
  // calls.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"GetCurrentProcess()",
                                                 "OpenProcessToken(0xFFFFFFFFFFFFFFFF, 0x28)",
                                                 "ExitWindowsEx(0x0, 0)", "GetCurrentProcess()",
                                                 "OpenProcessToken(0xFFFFFFFFFFFFFFFF, 0x28)"}));
}

TEST_F(XRebootTest, RefusedAdjustmentStillRunsTheOperationAndClosesTheToken) {
  // Matching on "attr 2" makes the enabling adjustment fail but not the disabling one. The refused
  // call is still recorded, so the journal equals a normal run and the hook alone shows the
  // difference.
  sim.journal.Fail("AdjustTokenPrivileges", "attr 2", 0);
  TXWinReboot r(nullptr);
  EXPECT_TRUE(r.Execute());
  EXPECT_EQ(Journal(), Around("ExitWindowsEx(0x2, 0)"));
  EXPECT_FALSE(privilegeAtOperation);
}

}  // namespace

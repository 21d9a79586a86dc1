// Components: ownership and properties reachable by name.
#include <gtest/gtest.h>

#include "tests/support/sim_test.h"

#include <vector>

#include "components/component.h"

using namespace vcl;

namespace {

// Names in the order the destructors ran. It outlives each test, so a test that reads it has to
// clear it first.
std::vector<std::string> g_destroyed;

class Probe : public TComponent {
 public:
  Probe(TComponent* owner, const std::string& name) : TComponent(owner) {
    SetName(name);
    // The accessors capture this, so they may be called only while this Probe is alive.
    PublishBool(
        "Checked", [this] { return checked; }, [this](bool v) { checked = v; });
    PublishSet(
        "Style", {"fsBold", "fsItalic"}, [this] { return style; },
        [this](std::uint32_t v) { style = v; });
  }
  ~Probe() override { g_destroyed.push_back(Name()); }
  bool checked = false;
  std::uint32_t style = 0;
};

using Component = support::SimTest;

TEST_F(Component, OwnerDestroysOwnedLastCreatedFirst) {
  g_destroyed.clear();
  auto* form = new Probe(nullptr, "Form1");
  new Probe(form, "A");
  auto* b = new Probe(form, "B");
  new Probe(form, "C");
  delete b;  // a component freed early leaves its owner's list
  EXPECT_EQ(form->Components().size(), 2u);
  // B is already in the list, so this adds Form1, then C, then A; a second B would mean the owner
  // still held the freed component.
  delete form;
  // The owner's own destructor body runs first, then its components go.
  EXPECT_EQ(g_destroyed, (std::vector<std::string>{"B", "Form1", "C", "A"}));
}

TEST_F(Component, NamesAndPropertiesAreFoundWithoutRegardToCase) {
  Probe form(nullptr, "Form1");
  // Owned by the form on the stack, which frees it at the end of the test.
  auto* item = new Probe(&form, "Showdesktop1");
  EXPECT_EQ(form.FindComponent("SHOWDESKTOP1"), item);
  // One character short of the name: a prefix is no match.
  EXPECT_EQ(form.FindComponent("Showdesktop"), nullptr);
  const TPropInfo* p = item->FindProperty("checked");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name, "Checked");
  EXPECT_EQ(p->kind, TPropKind::Boolean);
  p->setOrdinal(1);
  EXPECT_TRUE(item->checked);
  EXPECT_EQ(item->FindProperty("Missing"), nullptr);
  const TPropInfo* s = item->FindProperty("Style");
  // Binary 11, a bit for each of the two identifiers.
  s->setOrdinal(3);
  EXPECT_EQ(s->getOrdinal(), 3);
  EXPECT_EQ(s->identifiers.size(), 2u);
}

}  // namespace

/*
 * Lists the form values a settings store keeps, each as component name, dot, property.
 */
#include "app/StoredSettings.h"

// The names before the dot are those TForm1's constructor gives with SetName: "Enable.Checked" is
// the Enable item's check mark.
void DescribeStoredSettings(vcl::TFormStorage& store) {
  store.IniFileName = "Software\\Quillaro";
  store.IniSection = "Nimbrel! 2000";
  // The order is the order of writing and of applying.
  store.StoredProps = {
      "OstrelinAutostart1.autostart",
      "ShowArrows1.Checked",
      "Enable.Checked",
      "Force1.Checked",
      "Poweroff1.Checked",
      "ApplicationSwitchbarvisible1.Checked",
      "Quicklaunchvisible1.Checked",
      "Startbuttonvisible1.Checked",
      "TrayClockVisible1.Checked",
      "Showdesktop1.Checked",
      "lblIcon.Color",
      "lblIcon.Font",
      "lblIcon.Transparent",
      "ApplytoActivedesktop1.Checked",
      "Transparent1.Checked",
  };
}

/*
 * Sets the title before creating the form, whose message boxes read it.
 */
#include "app/Startup.h"

#include "app/Unit1.h"

void StartProgram(vcl::TApplication& application) {
  application.Initialize();
  application.SetTitle("Nimbrel! 2000");
  application.CreateForm(Form1);
}

// Marrowtide: a shooting gallery in one window.

#include "platform/application.h"
#include "window/form1.h"

int main(int, char* argv[]) {
  TApplication application(argv[0]);
  Application->Initialize();
  Application->SetTitle("Marrowtide");
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}

// orrinpanel: the remote control of a sender engine on another machine.
#include "TSenderMainForm.h"
#include "gui_program.h"

int main(int argc, char** argv) {
  return RunGuiProgram(argc, argv,
                       {"orrinpanel",
                        {},
                        [] { return std::unique_ptr<QWidget>(TSenderMainForm::create()); },
                        &TSenderMainForm::ProgramIcon});
}

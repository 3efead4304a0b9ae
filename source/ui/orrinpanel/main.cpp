// orrinpanel: the remote control of a sender engine on another machine.
#include "TSenderMainForm.h"
#include "gui_program.h"

int main(int argc, char** argv) {
  // The factory turns the result of TSenderMainForm::create into a QWidget pointer. That pointer
  // is null when the proxy could not open its channel.
  return RunGuiProgram(argc, argv,
                       {"orrinpanel",
                        {},
                        [] { return std::unique_ptr<QWidget>(TSenderMainForm::create()); },
                        &TSenderMainForm::ProgramIcon,
                        0,
                        "The remote control of the sender (orrinhost) on its group, 234.5.6.7 unless\n"
                        "moved: its sources, encoders, rates, focus displays and caption.\n"});
}

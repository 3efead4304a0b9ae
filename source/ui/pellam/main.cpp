// Pellamdesk, the receiver with its video in the main window, and
// Pellampanel, the remote control of a receiver elsewhere: one source, two
// programs (pellam_build.h).
#include "TReceiverMainForm.h"
#include "TVersionInfoForm.h"
#include "gui_program.h"
#include "pellam_build.h"

int main(int argc, char** argv) {
  return RunGuiProgram(argc, argv,
                       {kPellamPanel ? "pellampanel" : "pellamdesk",
                        {},
                        [] { return TReceiverMainForm::create(); },
                        [] { return drawProgramIcon(QColor(0, 128, 64), 'R'); },
                        // A desk whose engine did not start ends with 1, as the sender host does.
                        kPellamPanel ? 0 : 1,
                        kPellamPanel ? "The remote control of a receiver desk (pellamdesk) on its group, 234.5.6.7\n"
                            "unless moved.\n"
                                     : "The receiver: shows the picture and plays the sound of the sender on its\n"
                            "group (Option > Multicast, 234.5.6.7 unless changed).\n"});
}

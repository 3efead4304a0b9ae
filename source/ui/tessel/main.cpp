// Tesseldesk, the multi-stream receiver with a video panel per stream, and
// Tesselpanel, the remote control of one elsewhere: one source, two
// programs (tessel_build.h).
#include "TMultiReceiverMainForm.h"
#include "TVersionInfoForm.h"
#include "gui_program.h"
#include "tessel_build.h"

int main(int argc, char** argv) {
  return RunGuiProgram(argc, argv,
                       {kTesselPanel ? "tesselpanel" : "tesseldesk",
                        {},
                        [] { return TMultiReceiverMainForm::create(); },
                        [] { return drawProgramIcon(QColor(0, 128, 128), 'M'); },
                        // A desk whose engine did not start ends with 1, as the sender host does.
                        kTesselPanel ? 0 : 1,
                        kTesselPanel ? "The remote control of a multi-stream desk (tesseldesk) on its group,\n"
                            "234.5.6.7 unless moved.\n"
                                     : "The multi-stream receiver: a panel for each stream it is given (Add in its\n"
                            "menu: the sender's group).\n"});
}

/* The flat headers as a C program built against the engine libraries sees
   them; it calls a few entries of each, which the fakes record. */
#include "orrin_flat.h"
#include "pellam_flat.h"
#include "tessel_flat.h"

int flatEngineCalls(void);

int flatEngineCalls(void) {
  char error[VZ_FLAT_ERROR_TEXT_SIZE];
  char address[VZ_FLAT_QUEUED_ADDRESS_SIZE];
  int count = 0, category = 0, index = 0;
  const unsigned char white[3] = {255, 255, 255};
  AddMediaReceiverInfo info = {"239.1.2.3", 0};
  if (!OrrinInitialize((HWND)0x42)) return 1;
  OrrinSetFocusDisplay(FocusDisplayImageCompound);
  OrrinGetErrorMessage(&count, &category, error);
  OrrinSendStatus();
  if (OrrinCheckQuit()) return 2;
  PellamSetPointerColor(PointerSlotRaise1, white);
  TesselCheckRequestAddMediaReceiver(address);
  TesselCheckRequestRemoveMediaReceiver(&index);
  return info.window == 0 ? 0 : 3;
}

/* The flat headers as a C program built against the proxy libraries sees
   them: Initialize without a window, Quit in place of CheckQuit. */
#define ORRIN_FLAT_PROXY
#define PELLAM_FLAT_PROXY
#define TESSEL_FLAT_PROXY
#include "orrin_flat.h"
#include "pellam_flat.h"
#include "tessel_flat.h"

int flatProxyCalls(void);

int flatProxyCalls(void) {
  if (!PellamInitialize()) return 1;
  OrrinQuit();
  PellamQuit();
  TesselQuit();
  return PellamShutdown() ? 0 : 2;
}

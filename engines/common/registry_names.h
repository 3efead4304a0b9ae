// The company and product parts of every registry path of the engine and
// proxy libraries (koRegistry's process-wide names).
#pragma once

namespace engines {

// Sets "Kestova" and "Varzel Software (03.11.11)".
void setRegistryNames();

}  // namespace engines

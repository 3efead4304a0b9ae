/*
 * Sets the process-wide names that koRegistry puts into registry paths.
 */
#include "registry_names.h"

#include "koRegistry.h"

namespace engines {

void setRegistryNames() {
  koRegistry::setCompanyName("Kestova");
  koRegistry::setProductName("Varzel Software (03.11.11)");
}

}  // namespace engines

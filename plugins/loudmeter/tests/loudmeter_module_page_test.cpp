// The volume indicator's page opened from its registered module.
#include <gtest/gtest.h>

#include "IvzLoudmeter.h"
#include "module_page_check.h"

TEST(ModulePage, OpensFromTheRegisteredModule) {
  vz_audio_test::expectModulePageOpens(VZ_LOUDMETER_MODULE, CLSID_Loudmeter, u"音量インジケータ");
}

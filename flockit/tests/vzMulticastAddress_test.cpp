// Random group addresses: the generator's vectors with injected draws, and ranges.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>

#include "vzMulticastAddress.h"
#include "random_draw.h"

namespace {

// The injected source returns gDraw, so each test fixes every draw the generator makes.
int gDraw = 0;
int fixedDraw() { return gDraw; }

class vzMulticastAddressTest : public ::testing::Test {
 protected:
  // Removes the injected source after each test, so later tests draw from the default.
  void TearDown() override { vzRandomSetSource(nullptr); }
};

TEST_F(vzMulticastAddressTest, IPv4VectorsWithInjectedDraws) {
  vzRandomSetSource(&fixedDraw);
  gDraw = 0;
  // With the draw fixed, each family gives exactly one address, checked here against known
  // strings.
  EXPECT_STREQ(vzMulticastAddress::createAddress(vzMulticastAddress::IPv4Family).c_str(), "224.0.15.14");
  gDraw = 32767;  // the modulo folds the top of the range down
  EXPECT_STREQ(vzMulticastAddress::createAddress(vzMulticastAddress::IPv4Family).c_str(), "224.0.16.14");
}

TEST_F(vzMulticastAddressTest, IPv6VectorsWithInjectedDraws) {
  vzRandomSetSource(&fixedDraw);
  gDraw = 0;
  EXPECT_STREQ(vzMulticastAddress::createAddress(vzMulticastAddress::IPv6Family).c_str(),
               "ff15:0:0:0:0:0:0:0");
  gDraw = 254;
  EXPECT_STREQ(vzMulticastAddress::createAddress(vzMulticastAddress::IPv6Family).c_str(),
               "ff15:fefe:fefe:fefe:fefe:fefe:fefe:fefe");
}

// "ff15" and seven groups of ':' and one to four lower-case hexadecimal digits.
bool isIPv6Form(const std::string& text) {
  // `rfind` starting at position 0 tests for the "ff15" prefix only.
  if (text.rfind("ff15", 0) != 0) return false;
  int groups = 0;
  size_t digits = 0;
  for (size_t i = 4; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') {
      // The colon that follows "ff15" directly is allowed; any other empty group fails, which
      // refuses "::" compressed forms.
      if (i > 4 && digits == 0) return false;
      ++groups;
      digits = 0;
    } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) {
      if (++digits > 4) return false;
    } else {
      return false;
    }
  }
  // Seven colons, and a last group that has digits.
  return groups == 7 && digits > 0;
}

TEST_F(vzMulticastAddressTest, DrawnAddressesStayInTheirRanges) {
  // These draws use the default source, since TearDown cleared any injected one.
  for (int i = 0; i < 2000; ++i) {
    const koString v4 = vzMulticastAddress::createAddress(vzMulticastAddress::IPv4Family);
    in_addr a{};
    ASSERT_EQ(inet_pton(AF_INET, v4.c_str(), &a), 1) << v4.c_str();
    const uint32_t host = ntohl(a.s_addr);
    EXPECT_GE(host, 0xE0000100u) << v4.c_str();
    EXPECT_LE(host, 0xEFFFFFFEu) << v4.c_str();

    const koString v6text = vzMulticastAddress::createAddress(vzMulticastAddress::IPv6Family);
    const std::string text = v6text.c_str();
    ASSERT_TRUE(isIPv6Form(text)) << text;
    in6_addr b{};
    ASSERT_EQ(inet_pton(AF_INET6, text.c_str(), &b), 1) << text;
    // `s6_addr[2 * g]` is the high byte of group g; each of groups 1 to 7 keeps it at 0xFE or
    // below.
    for (int g = 1; g < 8; ++g) EXPECT_LE(b.s6_addr[2 * g], 0xFE) << text;
  }
}

TEST_F(vzMulticastAddressTest, OtherFamilyGivesEmpty) {
  // 2 is neither family enumerator.
  EXPECT_TRUE(vzMulticastAddress::createAddress(static_cast<vzMulticastAddress::AddressFamilyEnum>(2)).isEmpty());
}

}  // namespace

// Texts a user may type into an address field: those that are no multicast
// group, which every address field of the programs refuses with its mark
// and sends nowhere, and groups, which it sends. The empty text leaves the
// update button off instead.
#pragma once

namespace group_texts {

inline const char* const kNoGroups[] = {
    "234.5.6",     "234.5.6.7.8", "10.0.0.1",      "256.1.1.1",    " 234.5.6.7",
    "234.5.6.7 ",  "fe80::1",     "ff15::1::2",    "group.example", "２３４.5.6.7",
};
inline const char* const kGroups[] = {"234.5.6.8", "ff15::1234"};

}  // namespace group_texts

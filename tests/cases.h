// Tables of cases: every case struct has a `what`, which names the case in the test's name
// (VX_CASE_NAMES) and in gtest's messages (VX_CASE_PRINTER, declared beside the struct).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#define VX_CASE_PRINTER(Case)                                                                                \
    inline void PrintTo(const Case& c, std::ostream* os) {                                                   \
        *os << c.what;                                                                                       \
    }

// Name generator for INSTANTIATE_TEST_SUITE_P: the case's `what`, letters and digits kept,
// everything else an underscore.
struct CaseName {
    template <class P> std::string operator()(const ::testing::TestParamInfo<P>& i) const {
        std::string n;
        for (char ch : std::string(i.param.what))
            n += std::isalnum((unsigned char)ch) ? ch : '_';
        return n;
    }
};
#define VX_CASE_NAMES CaseName()

// The variable grid's text for a value: six decimals where they fit and say
// something, otherwise nine significant digits that read back exactly.
#include "ValueText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// One case: an input float and the exact text expected for it.
struct cValueCase {
    float value;
    const char* text;
};

class ValueTexts : public ::testing::TestWithParam<cValueCase> {};

} // namespace

TEST_P(ValueTexts, ShowTheValueInAFormThatFitsTheColumn)
{
    const std::string text = VariableValueText(GetParam().value);
    EXPECT_EQ(text, GetParam().text);
    // Every text, even the longest ones such as "-3.39999995e+38", must fit kMaxValueTextLength.
    EXPECT_LE(text.size(), kMaxValueTextLength);
}

// The cases place the switch between forms. "99999992.000000" and "-9999999.000000" (15
// characters) keep six decimals, while 100000000 and -10000000, which would need 16, switch to
// nine digits. Tiny values switch too: 0.0000004 would show as 0.000000. The sign of -0.0 is kept.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueTexts,
    ::testing::Values(cValueCase{0.0f, "0.000000"}, cValueCase{-0.0f, "-0.000000"}, cValueCase{1.0f, "1.000000"},
                      cValueCase{-12.5f, "-12.500000"}, cValueCase{0.1f, "0.100000"},
                      cValueCase{34880000.0f, "34880000.000000"}, cValueCase{-9999999.0f, "-9999999.000000"},
                      cValueCase{99999992.0f, "99999992.000000"}, cValueCase{100000000.0f, "100000000"},
                      cValueCase{-10000000.0f, "-10000000"}, cValueCase{3.4e38f, "3.39999995e+38"},
                      cValueCase{-3.4e38f, "-3.39999995e+38"}, cValueCase{FLT_MAX, "3.40282347e+38"},
                      cValueCase{-FLT_MAX, "-3.40282347e+38"}, cValueCase{0.000001f, "0.000001"},
                      cValueCase{0.0000004f, "4.00000005e-07"}, cValueCase{-FLT_MIN, "-1.17549435e-38"},
                      cValueCase{-FLT_TRUE_MIN, "-1.40129846e-45"},
                      cValueCase{std::numeric_limits<float>::infinity(), "inf"},
                      cValueCase{-std::numeric_limits<float>::infinity(), "-inf"}));

TEST(ValueTextTest, EveryTextReadsBackAsItsFloatOrAsItsSixDecimals)
{
    // Powers of ten and their neighbours across the whole range of floats.
    for (int exponent = -45; exponent <= 38; ++exponent) {
        // Exponents from -45 to 38 span from the smallest subnormal floats up to near FLT_MAX.
        const float decade = std::pow(10.0f, static_cast<float>(exponent));
        // The decade itself, its neighbour toward zero and the negated neighbour away from zero,
        // so both sides of each switch between forms are covered.
        for (float value : {decade, std::nextafter(decade, 0.0f), -std::nextafter(decade, FLT_MAX)}) {
            const std::string text = VariableValueText(value);
            ASSERT_LE(text.size(), kMaxValueTextLength) << text;
            // A text that reads back as the very same float passes. Any other text must be the
            // fixed form, within half a unit of the sixth decimal.
            if (std::strtof(text.c_str(), nullptr) != value) {
                const double shown = std::strtod(text.c_str(), nullptr);
                EXPECT_NEAR(shown, value, 0.5e-6) << text;
                // Guards against a small nonzero value rounding to "0.000000".
                EXPECT_NE(shown, 0.0) << "a value other than 0 shows as 0: " << text;
            }
        }
    }
}

TEST(ValueTextTest, NotANumberSaysSo)
{
    // NaN gives "nan", with no sign.
    EXPECT_EQ(VariableValueText(std::numeric_limits<float>::quiet_NaN()), "nan");
}

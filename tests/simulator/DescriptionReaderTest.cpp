// Reading rules of description files: line ends, counts, values, records.
#include "DescriptionReader.h"
#include "TestSupport.h"
#include "TextValues.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace {

// The text's bytes are copied into the vector the reader takes.
cDescriptionReader Reader(const std::string& text)
{
    return cDescriptionReader(std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace

class LineEnds : public ::testing::TestWithParam<const char*> {};

// Two ends in a row give an empty line. Reading past the end gives "" again.
TEST_P(LineEnds, EachEndsOneLine)
{
    std::string end = GetParam();
    cDescriptionReader reader = Reader("first" + end + end + "third" + end);
    EXPECT_EQ(reader.ReadLine(), "first");
    EXPECT_EQ(reader.ReadLine(), "");
    EXPECT_EQ(reader.ReadLine(), "third");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadLine(), "");
}

INSTANTIATE_TEST_SUITE_P(Styles, LineEnds, ::testing::Values("\n", "\r\n", "\r"));

// After the header line, Take returns the raw bytes, with the newline among them, and consumes
// them.
TEST(DescriptionReaderTest, LastLineWithoutEndAndBytesAfterIt)
{
    cDescriptionReader reader = Reader("BINARY-CODE\n\x01\n\x02");
    EXPECT_EQ(reader.ReadLine(), "BINARY-CODE");
    ASSERT_EQ(reader.Remaining(), 3u);
    const uint8_t* code = reader.Take(3);
    EXPECT_EQ(code[0], 1);
    EXPECT_EQ(code[1], '\n');
    EXPECT_EQ(code[2], 2);
    EXPECT_TRUE(reader.AtEnd());
}

struct cCountCase {
    const char* text;
    int32_t count;
    const char* nextLine;
};

std::ostream& operator<<(std::ostream& out, const cCountCase& c)
{
    return out << Printable(c.text);
}

class CountWords : public ::testing::TestWithParam<cCountCase> {};

// ReadCount leaves any text after the number on its line for the next ReadLine.
TEST_P(CountWords, CountAndTheLineAfterIt)
{
    cDescriptionReader reader = Reader(GetParam().text);
    EXPECT_EQ(reader.ReadCount(), GetParam().count);
    EXPECT_EQ(reader.ReadLine(), GetParam().nextLine);
}

// Text that is not a number counts 0 and its line is still used up. Leading digits count, as in
// 7abc. An empty input gives 0 and "", and an overlong number saturates at the int32 maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, CountWords,
    ::testing::Values(cCountCase{"3\nnext\n", 3, "next"},
                      cCountCase{"3\r\nnext\r\n", 3, "next"},
                      cCountCase{"3\rnext", 3, "next"},
                      // Blanks and empty lines before the word are skipped.
                      cCountCase{"\n\n  \t 12\nnext", 12, "next"},
                      // Text behind the number becomes the next line.
                      cCountCase{"2 first\nsecond\n", 2, "first"},
                      cCountCase{"2\tfirst\n", 2, "first"},
                      cCountCase{"-4\nx", -4, "x"},
                      cCountCase{"abc\nx", 0, "x"},
                      cCountCase{"7abc\nx", 7, "x"},
                      cCountCase{"", 0, ""},
                      cCountCase{"99999999999\nx", std::numeric_limits<int32_t>::max(), "x"}));

// Leading blanks and a sign are taken, reading stops at the first non-digit, and a number that is
// too negative saturates at the int32 minimum.
TEST(TextValuesTest, IntegerValueLikeStrtol)
{
    EXPECT_EQ(IntegerValue(" +12abc"), 12);
    EXPECT_EQ(IntegerValue("-7"), -7);
    EXPECT_EQ(IntegerValue("x12"), 0);
    EXPECT_EQ(IntegerValue(""), 0);
    EXPECT_EQ(IntegerValue("-99999999999"), std::numeric_limits<int32_t>::min());
}

TEST(TextValuesTest, RealValueUsesADecimalPointInAnyLocale)
{
    EXPECT_FLOAT_EQ(RealValue("1.500000"), 1.5f);
    EXPECT_FLOAT_EQ(RealValue(" -2.25e1"), -22.5f);
    EXPECT_EQ(RealValue("abc"), 0.0f);
    EXPECT_EQ(RealValue(""), 0.0f);
    // The German locale writes decimals with a comma. It is tried only when installed, and the
    // locale is set back to "C" afterwards.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        EXPECT_FLOAT_EQ(RealValue("0.25"), 0.25f);
        std::setlocale(LC_NUMERIC, "C");
    }
}

TEST(TextValuesTest, CommaRecordKeepsEmptyAndUntrimmedFields)
{
    // Fields are split at each comma, kept untrimmed, and the empty fields between and after
    // commas are kept. RecordField gives "" past the last field, and an empty record is one empty
    // field.
    std::vector<std::string> fields = CommaRecord("k, 1,,2.0,");
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0], "k");
    EXPECT_EQ(fields[1], " 1");
    EXPECT_EQ(fields[2], "");
    EXPECT_EQ(fields[4], "");
    EXPECT_EQ(RecordField(fields, 3), "2.0");
    EXPECT_EQ(RecordField(fields, 9), "");
    EXPECT_EQ(CommaRecord("").size(), 1u);
}

#include <gtest/gtest.h>

#include "runtime/number_text.h"

using namespace zarvoni;

TEST(TextToNumber, ReadsTheNumberTheTextStartsWith) {
    // clang-format off
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {" 100 ", 100},      {"-5 ", -5},        {"+7", 7},         {"", 0},
        {"abc", 0},          {"12abc", 12},      {"1 2 3", 123},    {"\t 4\n2", 42},
        {"- 8", -8},         {"2.5", 2.5},       {".5", 0.5},       {"1.2.3", 1.2},
        {"1e3", 1},          {"--1", 0},         {"5-3", 5},        {"-", 0},
        {".", 0},            {"0012", 12},       {" 9999999 ", 9999999},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(textToNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextToNumber, RoundsHalvesToTheEvenNeighbour) {
    struct Case {
        double in, out;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},   {-0.5, 0}, {-1.5, -2},
                 {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7, 7}};
    for (const Case& c : cases) EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(TextToNumber, StoresOnlyWhatFitsTheFieldWidth) {
    EXPECT_EQ(textToInt16("32767"), 32767);
    EXPECT_EQ(textToInt16("-32768"), -32768);
    EXPECT_EQ(textToInt16("32767.5"), std::nullopt);  // rounds to 32768
    EXPECT_EQ(textToInt16("32766.5"), 32766);
    EXPECT_EQ(textToInt16("99999"), std::nullopt);
    EXPECT_EQ(textToInt32("2147483647"), 2147483647);
    EXPECT_EQ(textToInt32("2147483648"), std::nullopt);
    EXPECT_EQ(textToInt32(std::string(400, '9')), std::nullopt);
    EXPECT_EQ(textToInt32("abc"), 0);
}

/*
 * Runs colour notation strings through apply_colour and checks the resulting attribute bytes
 * against a table of expected values, then checks that colour_string reads a setting back as text
 * that rebuilds the same attributes. The table tests start from a default ColourSetting,
 * optionally apply a "before" string, then the string under test. The read-back tests use fixed
 * strings and a seeded random stream of strings, so any failure repeats on every run. In the
 * table, the low nibble holds the foreground and the high nibble the background: "bg/rb" gives
 * 0x53, foreground 3 and background 5.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/terminal/colour.hpp"

using platform::apply_colour;
using platform::ColourSetting;
using platform::colour_string;

namespace {

struct ColourCase {
  const char* before;  // applied first (nullptr: the setting at start)
  const char* colours;
  std::vector<int> expect;  // standard, enhanced, border, background, unselected[, more]
};

// Lets gtest name a failing parameter by its colour string instead of dumping the struct's bytes.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << '"' << c.colours << '"'; }

class ColourNotation : public ::testing::TestWithParam<ColourCase> {};

// The size is checked first, with ASSERT, so the loop never indexes past the shorter vector; a
// trailing pair such as the sixth in the last case adds an attribute.
TEST_P(ColourNotation, SetsTheAttributes) {
  const auto& c = GetParam();
  ColourSetting s;
  if (c.before) apply_colour(s, c.before);
  apply_colour(s, c.colours);
  ASSERT_EQ(s.attrs.size(), c.expect.size()) << c.colours;
  for (std::size_t i = 0; i < c.expect.size(); ++i)
    EXPECT_EQ(s.attrs[i], c.expect[i]) << "pair " << i << " of \"" << c.colours << "\"";
}

// Worked case: "w+/b" gives 0x1F, background b as 1 in the high nibble and foreground w plus
// bright as F; "12/9" gives 0x9C, each number in its own nibble.
INSTANTIATE_TEST_SUITE_P(
    Table, ColourNotation,
    ::testing::Values(
        // The system's own strings.
        ColourCase{nullptr, "w+/b,w+/3", {0x1F, 0x3F, 0x00, 0x00, 0x3F}},
        ColourCase{nullptr, "w+/3,w+/n", {0x3F, 0x0F, 0x00, 0x00, 0x0F}},
        ColourCase{nullptr, "w+/n", {0x0F, 0x70, 0x00, 0x00, 0x70}},
        ColourCase{nullptr, "\"W+/G+\"", {0x2F, 0x70, 0x00, 0x00, 0x70}},
        ColourCase{nullptr, "W+/G+", {0x2F, 0x70, 0x00, 0x00, 0x70}},
        ColourCase{"w+/b,w+/3", "w+/3", {0x3F, 0x3F, 0x00, 0x00, 0x3F}},
        // An empty or ignored-only pair leaves its attribute alone.
        ColourCase{nullptr, " ,w+/3", {0x07, 0x3F, 0x00, 0x00, 0x3F}},
        ColourCase{"w+/b,w+/3", ",,,", {0x1F, 0x3F, 0x00, 0x00, 0x3F}},
        ColourCase{"w+/b,w+/3", "q z", {0x1F, 0x3F, 0x00, 0x00, 0x3F}},
        ColourCase{"w+/b,r/g,b/b,g/g,n/r", "", {0x07, 0x70, 0x00, 0x00, 0x70}},
        // Letters combine their bits; N and W set the whole colour.
        ColourCase{nullptr, "bg/rb", {0x53, 0x70, 0, 0, 0x70}},
        ColourCase{nullptr, "GR/n", {0x06, 0x70, 0, 0, 0x70}},
        ColourCase{nullptr, "rgn/wb", {0x70, 0x70, 0, 0, 0x70}},
        // Numbers modulo 16, with their bright and blink bits; bits set before stay.
        ColourCase{nullptr, "12/9", {0x9C, 0x70, 0, 0, 0x70}},
        ColourCase{nullptr, "18/17", {0x12, 0x70, 0, 0, 0x70}},
        ColourCase{nullptr, "+3/1", {0x1B, 0x70, 0, 0, 0x70}},
        ColourCase{nullptr, "007/000", {0x07, 0x70, 0, 0, 0x70}},
        // + and * anywhere in the pair.
        ColourCase{nullptr, "/b+", {0x18, 0x70, 0, 0, 0x70}},
        ColourCase{nullptr, "w*/n", {0x87, 0x70, 0, 0, 0x70}},
        ColourCase{nullptr, "*+", {0x88, 0x70, 0, 0, 0x70}},
        // A second slash moves the background into the foreground.
        ColourCase{nullptr, "r/b/", {0x01, 0x70, 0, 0, 0x70}},
        // I, X and U.
        ColourCase{nullptr, "I", {0x70, 0x70, 0, 0, 0x70}},
        ColourCase{nullptr, "w+*/bX", {0x88, 0x70, 0, 0, 0x70}},
        ColourCase{nullptr, "U/w", {0x171, 0x70, 0, 0, 0x70}},
        // The enhanced pair also sets unselected, unless a fifth pair follows.
        ColourCase{nullptr, "w/n,r/b", {0x07, 0x14, 0, 0, 0x14}},
        ColourCase{nullptr, "w/n,r/b,,,g/n", {0x07, 0x14, 0, 0, 0x02}},
        ColourCase{nullptr, "w/n,,,,g/n,r/w", {0x07, 0x70, 0, 0, 0x02, 0x74}}));

// A fresh setting reads back in upper case with every pair written out; the last call checks only
// the first pair, where r and g print as "GR" with "+" and "*" after the colours.
TEST(ColourReadBack, CanonicalStringOfTheSystemColours) {
  ColourSetting s;
  EXPECT_EQ(colour_string(s), "W/N,N/W,N/N,N/N,N/W");
  apply_colour(s, "w+/b,w+/3");
  EXPECT_EQ(colour_string(s), "W+/B,W+/BG,N/N,N/N,W+/BG");
  apply_colour(s, "gr*/br+");
  EXPECT_EQ(colour_string(s).substr(0, 7), "GR+/BR*");
}

// Each round applies one to four random strings of up to 23 characters, so empty, malformed and
// ignored input all reach apply_colour.
TEST(ColourReadBack, RestoresEveryAttributeAfterAnySequence) {
  std::mt19937 rng(20261216);
  const std::string alphabet = "NBGRWnbgrw0123456789+*/IXUiu\", q";
  for (int round = 0; round < 3000; ++round) {
    ColourSetting s;
    const int strings = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < strings; ++k) {
      std::string text;
      const int len = static_cast<int>(rng() % 24);
      for (int i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
      apply_colour(s, text);
    }
    const ColourSetting before = s;
    const std::string read = colour_string(s);
    // Starting from a setting where every attribute differs from the default shows that the
    // read-back string sets each attribute itself rather than relying on defaults.
    ColourSetting scribbled;
    apply_colour(scribbled, "r/g,b/r,g/b,w/w,n/n");
    apply_colour(scribbled, read);
    for (std::size_t i = 0; i < before.attrs.size(); ++i)
      ASSERT_EQ(scribbled.attrs[i], before.attrs[i]) << read << " pair " << i;
    // Applying the read-back string to the setting it came from must change nothing, so reading
    // back and reapplying is a fixed point.
    apply_colour(s, read);
    ASSERT_EQ(s.attrs, before.attrs) << read;
  }
}

}  // namespace

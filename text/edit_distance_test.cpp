// The edit distance: the usual cases of insertion, deletion and substitution.
#include "text/edit_distance.h"

#include <gtest/gtest.h>

namespace lumvera {

TEST(EditDistance, CountsSingleCharacterEdits) {
  // For example, kitten to sitting is two substitutions (k to s, e to i) and one insertion of g.
  const struct Case {
    const char* a;
    const char* b;
    std::size_t distance;
  } cases[] = {{"", "", 0},
               {"ray density", "ray density", 0},
               {"", "abc", 3},
               {"seed", "sed", 1},
               {"seed", "speed", 1},
               {"grid", "grit", 1},
               {"kitten", "sitting", 3}};
  // Each pair is checked in both orders, since the distance must not depend on which name comes
  // first.
  for (const Case& c : cases) {
    EXPECT_EQ(EditDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(EditDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

}  // namespace lumvera

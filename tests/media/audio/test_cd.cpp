// Audio CDs: the database query made from a disc's table of contents
// (checked against the published ids of real discs) and the names that
// open a disc.
#include <gtest/gtest.h>

#include <vector>

#include "media/audio/cd/cd_sound.h"
#include "media/audio/cd/cddb_query.h"

namespace quarix {
namespace {

// A table from the tracks' start frames and the lead-out's second, the
// form in which databases publish a disc.
CdTableOfContents tableOf(const std::vector<int>& starts, int leadOutSeconds) {
  CdTableOfContents toc;
  toc.trackCount = static_cast<int>(starts.size());
  for (size_t i = 0; i < starts.size(); ++i) {
    toc.minutes[i] = starts[i] / 4500;
    toc.seconds[i] = starts[i] / 75 % 60;
    toc.frames[i] = starts[i] % 75;
  }
  toc.minutes[starts.size()] = leadOutSeconds / 60;
  toc.seconds[starts.size()] = leadOutSeconds % 60;
  return toc;
}

TEST(CddbQuery, MatchesPublishedDiscIds) {
  struct Case {
    std::vector<int> starts;
    int leadOutSeconds;
    const char* query;
  };
  const Case cases[] = {
      {{150, 20972, 36331, 50117, 69524, 86255, 101371, 112896, 131608, 138844, 157390, 174137, 193697, 208667, 224774,
        238280},
       3342,
       "cddb query f00d0c10 16 150 20972 36331 50117 69524 86255 101371 112896 131608 138844 157390 174137 193697 "
       "208667 224774 238280 3342"},
      {{150, 15095, 28530, 40556, 60479, 81952, 100762, 112675, 128656, 145954},
       2260,
       "cddb query 6808d20a 10 150 15095 28530 40556 60479 81952 100762 112675 128656 145954 2260"},
      // The first track starts late (a hidden track before it): the length
      // counts from the first track, the lead-out's seconds from the disc's start.
      {{15037, 33615, 47637, 64202, 80665, 99150, 112272, 129287, 150072, 167990, 187560, 199785, 218482},
       3053,
       "cddb query a20b250d 13 15037 33615 47637 64202 80665 99150 112272 129287 150072 167990 187560 199785 218482 3053"},
      // The test image: two tracks of one second and 0.6 s.
      {{150, 225}, 3, "cddb query 05000102 2 150 225 3"},
      // A start below one second adds nothing to the digit sum.
      {{10, 4500}, 120, "cddb query 06007802 2 10 4500 120"},
      {{150}, 62, "cddb query 02003c01 1 150 62"},
  };
  for (const Case& c : cases) EXPECT_EQ(cddbQueryString(tableOf(c.starts, c.leadOutSeconds)), c.query);
}

TEST(CddbQuery, NoQueryWithoutTracksOrWithTooMany) {
  CdTableOfContents toc;
  EXPECT_EQ(cddbQueryString(toc), "");
  toc.trackCount = 100;
  EXPECT_EQ(cddbQueryString(toc), "");
  toc.trackCount = -1;
  EXPECT_EQ(cddbQueryString(toc), "");
}

TEST(CdNames, DriveLettersAndCueSheets) {
  struct Case {
    const char16_t* name;
    bool drive;
    bool cue;
  };
  const Case cases[] = {
      {u"d:", true, false},      {u"D:", true, false},        {u"z:", true, false},
      {u"1:", false, false},     {u"d:x", false, false},      {u"d", false, false},
      {u":", false, false},      {u"\u00e9:", false, false},  {u"disc.cue", false, true},
      {u"DISC.Cue", false, true}, {u"disc.cue.wav", false, false}, {u"dir.cue/disc", false, false},
      {u"cue", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isAudioCdName(c.name), c.drive) << static_cast<int>(c.name[0]);
    EXPECT_EQ(isCueSheetName(c.name), c.cue) << static_cast<int>(c.name[0]);
  }
}

}  // namespace
}  // namespace quarix

// The note reader against files that csvmidi makes and the times that
// python3's mido computes for them: tempo changes, two tracks, running
// status, note-ons of velocity 0, and events that are not notes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/outside_tools.h"
#include "common/temp_dir.h"
#include "media/midi/midi_file_check.h"
#include "media/midi/midi_notes.h"

namespace quarix {
namespace {

using test::runCommand;
using test::TempDir;
using test::writeFile;

// The octave is note / 12 - 1 and the letter comes from the remainder: 69 is 5 * 12 + 9, so octave
// 4 and the tenth semitone, A.
TEST(MidiNoteName, OctavesStartAtMinusOne) {
  const std::pair<int, const char*> rows[] = {{0, "C-1"}, {11, "B-1"}, {12, "C0"}, {60, "C4"},
                                              {61, "C#4"}, {69, "A4"}, {127, "G9"}};
  for (const auto& [note, name] : rows) EXPECT_EQ(midiNoteName(note), name) << note;
}

// Tempo 120 bpm at 480 ticks a beat: a tick is 1/960 s until tick 960,
// then the tempo doubles. Notes in both tracks, running status (the
// second note-on of track 2 has no status byte), a control change that
// breaks it, note-ons of velocity 0, another channel, a program change
// and a text event that take no keys.
constexpr const char* kTwoTracks = R"(0, 0, Header, 1, 2, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 100, Note_on_c, 2, 48, 50
1, 960, Tempo, 250000
1, 1300, Note_off_c, 2, 48, 10
1, 2000, End_track
2, 0, Start_track
2, 0, Program_c, 0, 5
2, 0, Title_t, "lead"
2, 240, Note_on_c, 0, 60, 100
2, 480, Note_on_c, 0, 64, 90
2, 600, Control_c, 0, 7, 100
2, 720, Note_on_c, 0, 60, 0
2, 800, Note_on_c, 0, 67, 80
2, 1200, Note_off_c, 0, 64, 0
2, 1441, Note_on_c, 0, 67, 0
2, 1500, Note_on_c, 1, 72, 70
2, 1601, Note_off_c, 1, 72, 64
2, 2000, End_track
0, 0, End_of_file
)";

// One beat is 480 ticks and half a second. The note starts at tick 480, which is 500 ms, and ends
// at tick 1200, two and a half beats or 1250 ms.
constexpr const char* kOneNote = R"(0, 0, Header, 0, 1, 480
1, 0, Start_track
1, 0, Tempo, 500000
1, 480, Note_on_c, 0, 69, 96
1, 1200, Note_off_c, 0, 69, 0
1, 1200, End_track
0, 0, End_of_file
)";

// Going through a MidiFile merges the tracks and gives each message its seconds since the one
// before. The sum must therefore take in every message, before those that are not notes are passed
// over. The printed fields are in the order midoNotes reads them.
constexpr const char* kMidoNotes = R"(import sys, mido
t = 0.0
for m in mido.MidiFile(sys.argv[1]):
    t += m.time
    if m.type in ('note_on', 'note_off'):
        print('%.6f %d %s %d' % (t * 1000, m.note, 'on' if m.type == 'note_on' else 'off', m.velocity))
)";

// The time keeps mido's fraction of a millisecond, and the name already has "-on" or "-off" after
// it, the form the reader under test gives.
struct ExpectedNote {
  double milliseconds;
  std::string name;
  int velocity;
};

// SetUp makes sure of the outside tools and writes the mido script; make turns CSV text into a
// MIDI file, and expectSameNotes runs both readers over it. The test framework builds a new
// fixture for each test, so every test has its own folder.
class MidiFiles : public ::testing::Test {
protected:
  void SetUp() override {
    QUARIX_REQUIRE_TOOL("csvmidi");
    int status = 0;
    runCommand(python + " -c 'import mido' 2>/dev/null", &status);
    if (status != 0) {
      // On the build server a missing module is a failure, so the comparison cannot drop out
      // unnoticed; elsewhere the test is skipped. Both macros return from SetUp, and the test body
      // then does not run.
      if (std::getenv("CI") != nullptr) FAIL() << "python3-mido missing";
      GTEST_SKIP() << "python3-mido missing (bash scripts/setup.sh)";
    }
    writeFile(dir.file("notes.py"), kMidoNotes);
  }

  // The path is returned even when csvmidi fails, because ASSERT cannot be used in a function that
  // returns a value. The caller's own check of the notes then stops the test.
  std::string make(const std::string& name, const std::string& csv) {
    writeFile(dir.file(name + ".csv"), csv);
    int status = 0;
    runCommand("csvmidi -z " + dir.file(name + ".csv") + " " + dir.file(name + ".mid") + " 2>&1", &status);
    EXPECT_EQ(status, 0) << "csvmidi refused " << name;
    return dir.file(name + ".mid");
  }

  // Reading stops at the first line that does not fit the four fields, so a script that fails and
  // prints nothing gives an empty list.
  std::vector<ExpectedNote> midoNotes(const std::string& path) {
    std::istringstream lines(runCommand(python + " " + dir.file("notes.py") + " " + path));
    std::vector<ExpectedNote> notes;
    double ms;
    int note, velocity;
    std::string kind;
    while (lines >> ms >> note >> kind >> velocity) notes.push_back({ms, midiNoteName(note) + "-" + kind, velocity});
    return notes;
  }

  void expectSameNotes(const std::string& path) {
    const std::vector<ExpectedNote> expected = midoNotes(path);
    // An empty list here means that the script failed or the file has no notes, and comparing
    // against it would prove nothing.
    ASSERT_FALSE(expected.empty());
    const auto ours = readMidiNotesFromFile(path);
    ASSERT_TRUE(ours.has_value());
    // The sizes must agree before the loop, which indexes both lists by the same k.
    ASSERT_EQ(ours->size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      // Our times are whole milliseconds and mido's have fractions, so up to 1 ms between them is
      // allowed.
      EXPECT_LE(std::fabs((*ours)[k].milliseconds - expected[k].milliseconds), 1.0) << "event " << k;
      EXPECT_EQ((*ours)[k].name, expected[k].name) << "event " << k;
      EXPECT_EQ((*ours)[k].velocity, expected[k].velocity) << "event " << k;
    }
  }

  TempDir dir;
  // Debian's python3, where python3-mido is installed, even when another
  // python3 comes first in PATH.
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
};

TEST_F(MidiFiles, OneNoteGivesItsTimesAndNames) {
  const auto notes = readMidiNotesFromFile(make("one", kOneNote));
  ASSERT_TRUE(notes.has_value());
  ASSERT_EQ(notes->size(), 2u);
  EXPECT_EQ((*notes)[0].milliseconds, 500u);
  EXPECT_EQ((*notes)[0].name, "A4-on");
  EXPECT_EQ((*notes)[0].velocity, 96);
  EXPECT_EQ((*notes)[1].milliseconds, 1250u);
  EXPECT_EQ((*notes)[1].name, "A4-off");
}

TEST_F(MidiFiles, TwoTracksWithATempoChangeMatchMido) {
  const std::string path = make("two", kTwoTracks);
  expectSameNotes(path);
  const auto notes = readMidiNotesFromFile(path);
  ASSERT_TRUE(notes.has_value());
  // In time order the note-ons lie at ticks 100, 240, 480 and 720, so index 3 is key 60 at tick
  // 720 with velocity 0.
  EXPECT_EQ((*notes)[3].name, "C4-on") << "a note-on of velocity 0 stays a note-on";
  EXPECT_EQ((*notes)[3].velocity, 0);
}

TEST_F(MidiFiles, WithoutRunningStatusTheNotesAreTheSame) {
  writeFile(dir.file("expanded.csv"), kTwoTracks);
  int status = 0;
  runCommand("csvmidi -x " + dir.file("expanded.csv") + " " + dir.file("expanded.mid"), &status);
  ASSERT_EQ(status, 0);
  const auto compressed = readMidiNotesFromFile(make("compressed", kTwoTracks));
  const auto expanded = readMidiNotesFromFile(dir.file("expanded.mid"));
  ASSERT_TRUE(compressed && expanded);
  // The smaller file shows that running status really was used in one and not in the other;
  // without this, equal names could come from two identical files.
  EXPECT_LT(std::filesystem::file_size(dir.file("compressed.mid")), std::filesystem::file_size(dir.file("expanded.mid")));
  ASSERT_EQ(compressed->size(), expanded->size());
  for (size_t k = 0; k < compressed->size(); ++k) EXPECT_EQ((*compressed)[k].name, (*expanded)[k].name);
}

// Bytes that are not a whole MIDI file, or that libsmf would stop the
// process on (an assertion) or leak: refused before libsmf sees them.
TEST(MidiBytes, BrokenFilesAreRefused) {
  // A 14-byte header: the chunk's length of 6, format 0, one track, and 0x01E0 = 480 ticks a beat.
  // The cases below change single bytes of it by position.
  const std::vector<uint8_t> header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0};
  // Puts one track chunk after the header. The length is written in one byte, so a track here can
  // have at most 255 bytes. After a 14-byte header that length byte is at index 21 and the events
  // start at 22.
  auto with = [](std::vector<uint8_t> head, std::vector<uint8_t> track) {
    const uint8_t length = static_cast<uint8_t>(track.size());
    head.insert(head.end(), {'M', 'T', 'r', 'k', 0, 0, 0, length});
    head.insert(head.end(), track.begin(), track.end());
    return head;
  };
  // The positions used are 7 for the header's length, 9 for the format, 11 for the number of
  // tracks and 12 for the upper byte of the time division, where a set top bit means time codes
  // instead of ticks a beat.
  auto headerWith = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> changed = header;
    changed[at] = value;
    return changed;
  };
  const std::vector<uint8_t> endOfTrack = {0, 0xFF, 0x2F, 0};
  // No delay, a note-on for channel 0, key 60, velocity 100. Alone it lacks the end-of-track event
  // a track must close with.
  const std::vector<uint8_t> note = {0, 0x90, 60, 100};
  const std::vector<uint8_t> sound = with(header, {0, 0x90, 60, 100, 0, 0xFF, 0x2F, 0});
  // The whole file is accepted first, so that a refusal below comes from the defect of its case
  // and not from the way the bytes are put together.
  ASSERT_TRUE(midiFileIsWellFormed(sound.data(), sound.size()));
  ASSERT_TRUE(readMidiNotes(sound.data(), sound.size()).has_value());
  std::vector<uint8_t> trailing = sound;
  trailing.push_back(0);
  // The overlong track claims 40 bytes where 4 follow. The longer header really has the seventh
  // byte it declares, so it is refused for its length and not for a mismatch.
  const struct {
    const char* why;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a cut header", {'M', 'T', 'h', 'd', 0, 0}},
      {"a header without its track", header},
      {"a track longer than the file", [&] { auto b = with(header, note); b[21] = 40; return b; }()},
      {"a note-on cut after its note", with(header, {0, 0x90, 60})},
      {"running status without a status", with(header, {0, 60, 100, 0, 0xFF, 0x2F, 0})},
      {"no end of track", with(header, note)},
      {"running status across a meta event", with(header, {0, 0xC0, 5, 0, 0xFF, 1, 1, 'x', 0, 7, 0, 0xFF, 0x2F, 0})},
      {"a tempo of two bytes", with(header, {0, 0xFF, 0x51, 2, 7, 0xA1, 0, 0xFF, 0x2F, 0})},
      {"a data byte with its high bit", with(header, {0, 0x90, 0x80, 100, 0, 0xFF, 0x2F, 0})},
      {"a sysex continuation", with(header, {0, 0xF7, 1, 0x7F, 0, 0xFF, 0x2F, 0})},
      {"a system message in a track", with(header, {0, 0xF2, 1, 1, 0, 0xFF, 0x2F, 0})},
      {"format 2", with(headerWith(9, 2), endOfTrack)},
      {"no tracks declared", with(headerWith(11, 0), endOfTrack)},
      {"time codes for time", with(headerWith(12, 0xE7), endOfTrack)},
      {"a byte after the last chunk", trailing},
      {"a longer header", [&] { auto b = with(headerWith(7, 7), endOfTrack); b.insert(b.begin() + 14, 0); return b; }()},
  };
  // The check and the reader are both asked, so the reader cannot let through what the check
  // refuses.
  for (const auto& c : cases) {
    EXPECT_FALSE(midiFileIsWellFormed(c.bytes.data(), c.bytes.size())) << c.why;
    EXPECT_FALSE(readMidiNotes(c.bytes.data(), c.bytes.size()).has_value()) << c.why;
  }
  // No bytes at all and a file that cannot be opened give the same empty answer as broken bytes.
  EXPECT_FALSE(readMidiNotes(nullptr, 0).has_value());
  EXPECT_FALSE(readMidiNotesFromFile("/nonexistent/none.mid").has_value());
}

}  // namespace
}  // namespace quarix

#pragma once
// The live players and the thread that feeds them: every few milliseconds
// it gives each player its turn (AudioPlayer::feed). A player leaves the
// list before it goes, and the list's lock is held for a whole pass, so the
// thread never feeds a player being destroyed.

#include <vector>

namespace quarix {

class AudioPlayer;

void addAudioPlayer(AudioPlayer* player);
void removeAudioPlayer(AudioPlayer* player);
// Players are added and removed on the window thread. A copy of the list,
// in order of creation, for the window thread.
std::vector<AudioPlayer*> audioPlayers();
// Asks for a pass now (a play or a seek wants its buffers).
void wakeAudioFeeder();

}  // namespace quarix

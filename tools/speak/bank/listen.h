// What a listener hears in a take and the format checks cannot see: a
// pause inside it (a second word), a click, mains hum, a noise floor above
// a studio's, a breath before or after the word. The same code and
// thresholds in both builds, on the take's 16-bit samples; README's table
// gives each threshold and why.
#ifndef TOOLS_SPEAK_BANK_LISTEN_H_
#define TOOLS_SPEAK_BANK_LISTEN_H_

#include <string>
#include <vector>

#include "tools/speak/bank/sound.h"

namespace dutch::speak::bank {

// Levels are RMS in dBFS (a sine at full scale is -3 dBFS), measured over
// windows of kListenWindowMs.
inline constexpr double kListenWindowMs = 10;
inline constexpr double kFloorStretchMs = 50;  // the noise floor's stretch
inline constexpr double kRoomDb = 25;    // below the loudest window: room tone
inline constexpr double kSteadyDb = 6;   // room tone's windows differ less
inline constexpr double kMarginDb = 10;  // above the floor: sound, not quiet
inline constexpr double kSpeechDb = 20;  // below the loudest window: speech
inline constexpr double kPauseMs = 250;  // quiet between speech: a pause
inline constexpr double kNoiseFloorDb = -60;    // a studio's floor at most
inline constexpr double kClickFactor = 6;       // times the take's 99.9th
                                                // percentile of curvature
inline constexpr int kClickMin = 8192;          // and at least -12 dBFS of it
inline constexpr double kClickLocalFactor = 4;  // or times the most of any
inline constexpr double kClickLocalMs = 5;      // sample so near it
inline constexpr double kHumDb = -55;           // a mains line at least so loud
inline constexpr double kHumLineDb = 10;        // and so far above its sides
inline constexpr double kBreathMs = 300;        // noise before or after speech
inline constexpr double kBreathShortMs = 100;   // or a shorter stretch
inline constexpr double kBreathApartMs = 150;   // set so far apart
inline constexpr double kBreathBelowDb = 6;     // below the loudest window
inline constexpr double kBreathCrossings = 2500;  // zero crossings a second

struct ListenerFault {
  std::string kind;    // pause, click, hum, noise, breath
  std::string detail;  // what was heard, and where in ms
};

// The faults a listener hears in `sound` (one line per kind at most), in
// the order of kListenerKinds.
std::vector<ListenerFault> Listen(const Sound& sound);

inline constexpr const char* kListenerKinds[] = {"pause", "click", "hum",
                                                 "noise", "breath"};

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_LISTEN_H_

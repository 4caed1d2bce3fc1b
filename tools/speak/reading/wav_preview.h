// The sentence preview of --wav: the glosses heard, spoken by espeak-ng's
// Dutch voice into one WAV file. Not what the host plays (it plays one
// recording a fragment), but a quick way to hear a reading.
#ifndef TOOLS_SPEAK_READING_WAV_PREVIEW_H_
#define TOOLS_SPEAK_READING_WAV_PREVIEW_H_

#include <string>

namespace dutch::speak {

// Speaks `text` into `file`; returns the exit status (kFailure with a
// message when no file was written).
int WriteWav(const std::string& file, std::string text);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_READING_WAV_PREVIEW_H_

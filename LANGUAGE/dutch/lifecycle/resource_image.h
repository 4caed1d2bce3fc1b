// The module's resources as a .res image, for builds whose libraries have no
// resource section: the bytes windres makes of resources/dutch.rc, the same
// resources that the Windows build carries in its resource section.
#ifndef LANGUAGE_DUTCH_LIFECYCLE_RESOURCE_IMAGE_H_
#define LANGUAGE_DUTCH_LIFECYCLE_RESOURCE_IMAGE_H_

#include <cstdint>

namespace dutch::lifecycle {

// DWORD aligned, as the .res format needs.
extern const unsigned char kResourceImage[];
extern const uint32_t kResourceImageSize;

}  // namespace dutch::lifecycle

#endif  // LANGUAGE_DUTCH_LIFECYCLE_RESOURCE_IMAGE_H_

# Writes SOURCE, a C++ file that defines dutch::lifecycle::kResourceImage as
# the bytes of the .res file RES.
file(READ ${RES} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Twelve bytes a line (CMake's regular expressions have no {n}).
string(REPEAT "0x..," 12 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
file(WRITE ${SOURCE}.tmp
"// Made from ${RES} by embed_resource_image.cmake.
#include \"lifecycle/resource_image.h\"

namespace dutch::lifecycle {

alignas(4) const unsigned char kResourceImage[] = {
    ${bytes}
};
const uint32_t kResourceImageSize = sizeof(kResourceImage);

}  // namespace dutch::lifecycle
")
file(COPY_FILE ${SOURCE}.tmp ${SOURCE} ONLY_IF_DIFFERENT)
file(REMOVE ${SOURCE}.tmp)

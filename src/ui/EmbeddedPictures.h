#pragma once
// The picture files compiled into the program. The build generates their definition from the art it makes,
// as byte arrays; AppResources decodes them.

#include <cstddef>

struct EmbeddedPicture {
    const char* name;
    const unsigned char* bytes;
    size_t size;
};

extern const EmbeddedPicture EMBEDDED_PICTURES[];
extern const size_t EMBEDDED_PICTURE_COUNT;

#pragma once
// A tile's compressed bytes: made once by the site stream parser from the download (the level's shared
// header and the record's body), then shared, never copied, by the site visit's record, the renderer's tiles
// and the levels that borrow them, up to the worker that decodes them.

#include "platform/image_decoder.h"

using TileBytes = platform::ImageBytes;

#include "content/ContentDownload.h"

ContentDownload::State ContentDownload::state;

void ContentDownload::Close() {}

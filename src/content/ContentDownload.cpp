#include "content/ContentDownload.h"

#include "render/DownloadEvents.h"

ContentDownload::State ContentDownload::state;

ContentDownload::ContentDownload(std::string url_, int sessionId_, int level_, int index_)
    : sessionId(sessionId_), level(level_), index(index_), url(std::move(url_)) {
    isLocal = url.find("http://") == std::string::npos;
    events = std::make_shared<DownloadEvents>(this);
}

void ContentDownload::Close() {}

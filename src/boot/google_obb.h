#pragma once
// The store's expansion files: the boot may not go on while the main expansion file is missing, and
// asks the store's downloader to fetch it. One GoogleOBB is made for each attempt. Main thread.

namespace obb_downloader {
class Downloader;
}

namespace hbr {

class GoogleOBB {
public:
    /// True when it has opened the download screen for a missing main expansion file; false when there
    /// is nothing to wait for: no downloader here, no external storage, or the main file is present.
    bool StartFetch();
    /// Whether the downloader answers a main expansion file.
    bool FetchFinish();

private:
    obb_downloader::Downloader* m_obbDownloader = nullptr;
};

}  // namespace hbr

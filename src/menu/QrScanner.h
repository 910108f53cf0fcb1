#pragma once
// Scanning a viewer's QR code with the camera: offline it says so; otherwise it runs a QR-only camera scan and
// hands the decoded text to the viewer-profile codec. It comes with the QR-scanning work; until then it scans
// nothing.

class QrScanner {
public:
    struct State {
        bool qrScanning = false;  // a camera scan of a viewer code runs
        void Reset() { *this = State{}; }
    };
    static State state;
    static void Reset() { state.Reset(); }

    static void ScanViewerCode();
};
